/*
 * Reads and checks the queries, JSON bodies, forms and uploads of the social calls, giving plain
 * structs to the caller. The JSON readers share parseJsonObject(), requireString() and
 * optionalString(), and limits and text rules come largely from SocialRules. Most failures leave
 * as an ApiError with a status and code. The profile picture and the sign-up form differ: they
 * report a refusal in their result, and parsePictureSize() falls back to a default.
 */
#include "server/protocol/SocialBodies.h"

#include "server/protocol/ApiError.h"
#include "server/protocol/JsonBody.h"
#include "server/protocol/Multipart.h"
#include "server/protocol/SocialRules.h"
#include "server/protocol/Utf8.h"

#include <algorithm>

namespace qs {
namespace {

using nlohmann::json;

// The cap on the length is what keeps the number conversions in the callers from overflowing.
bool digits(std::string_view s, size_t most) {
  return !s.empty() && s.size() <= most && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A list of user ids, each a whole number or a string of 1..64 bytes; absent
// or null is none. A repeated id counts once.
std::vector<std::string> idList(const json& body, const char* field) {
  std::vector<std::string> out;
  auto it = body.find(field);
  if (it == body.end() || it->is_null()) return out;
  if (!it->is_array()) throw ApiError(422, "bad_field", std::string(field) + " must be a list of ids");
  for (const json& v : *it) {
    std::string id;
    if (v.is_number_integer())
      id = v.dump();  // exact for any whole number JSON holds, unsigned ones too
    else if (v.is_string() && !v.get_ref<const std::string&>().empty() && v.get_ref<const std::string&>().size() <= 64)
      id = v.get<std::string>();
    else
      throw ApiError(422, "bad_field", std::string(field) + " must be a list of ids");
    // Numbers were turned into text above, so 42 and "42" are the same id and count once.
    if (std::find(out.begin(), out.end(), id) == out.end()) out.push_back(std::move(id));
  }
  return out;
}

}  // namespace

size_t parseGraphLimit(const QueryParams& query) {
  auto it = query.find("limit");
  const std::string text = it == query.end() ? "25" : it->second;
  // Text that is not one to three digits becomes 0 and so fails the range check below.
  const int n = digits(text, 3) ? std::stoi(text) : 0;
  if (n < 1 || n > 100) throw ApiError(400, "bad_limit", "limit must be a number from 1 to 100");
  return size_t(n);
}

GraphPage parseGraphPage(const QueryParams& query) {
  GraphPage page;
  page.limit = parseGraphLimit(query);
  if (auto after = query.find("after"); after != query.end()) {
    // The cursor is a plain decimal offset of at most six digits, so 999999 is the furthest a page
    // can start. An empty cursor is refused.
    if (!digits(after->second, 6)) throw ApiError(400, "bad_cursor", "after must be a cursor from an earlier page");
    page.offset = std::stoul(after->second);
  }
  return page;
}

// Nothing is refused here: a side that is missing or not a number of up to four digits counts as
// 128, and the larger side wins. A width of 200 alone gives 200, but a width of 64 alone gives
// 128.
int parsePictureSize(const QueryParams& query) {
  auto side = [&](const char* name) {
    auto it = query.find(name);
    return it != query.end() && digits(it->second, 4) ? std::stoi(it->second) : 128;
  };
  return std::max(side("width"), side("height"));
}

AppRequestBody parseAppRequest(std::string_view text) {
  const json body = parseJsonObject(text);
  AppRequestBody r;
  r.message = requireString(body, "message", SocialRules::kMaxMessageBytes);
  r.title = optionalString(body, "title", 200).value_or("");
  r.data = optionalString(body, "data", 4096).value_or("");
  r.to = idList(body, "to");
  const std::vector<std::string> excluded = idList(body, "exclude_ids");
  // Exclusions come off before both limits are checked, so only the recipients who are left count
  // towards them. The list may end up empty.
  std::erase_if(r.to, [&](const std::string& id) { return std::find(excluded.begin(), excluded.end(), id) != excluded.end(); });
  if (r.to.size() > SocialRules::kMaxRecipients) throw ApiError(422, "too_many_recipients", "50 recipients at most");
  // A max_recipients that is not a positive whole number is ignored. The test for > 0 also keeps a
  // negative value from becoming a huge size_t.
  if (auto max = body.find("max_recipients"); max != body.end() && max->is_number_integer() && max->get<int64_t>() > 0 &&
                                               r.to.size() > size_t(max->get<int64_t>()))
    throw ApiError(422, "too_many_recipients", "more recipients than max_recipients");
  return r;
}

// Returns nothing: a valid report is one that does not throw. The client_id is checked first, so a
// wrong app gets 401 whatever its event is.
void parseActivity(std::string_view text, std::string_view appId) {
  const json body = parseJsonObject(text);
  if (requireString(body, "client_id", 64) != appId) throw ApiError(401, "invalid_client", "unknown client_id");
  if (requireString(body, "event", 64) != "activate_app")
    throw ApiError(422, "bad_event", "the only app event is activate_app");
}

CodeGrant parseCodeGrant(const json& fields, std::string_view appId) {
  // Read as optional so that a missing client_id gets the same 401 as a wrong one; requireString()
  // would answer 422.
  if (optionalString(fields, "client_id", 64).value_or("") != appId)
    throw ApiError(401, "invalid_client", "unknown client_id");
  CodeGrant g;
  g.code = requireString(fields, "code", 64);
  g.verifier = requireString(fields, "code_verifier", 128);
  g.redirectUri = requireString(fields, "redirect_uri", 256);
  // Checks only the verifier's form. Comparing it with the challenge of the login is left to the
  // caller.
  if (!SocialRules::pkceText(g.verifier)) throw ApiError(400, "invalid_request", "code_verifier is malformed");
  return g;
}

PhotoPost parsePhotoPost(std::string_view contentType, std::string_view text) {
  std::string why;
  auto body = MultipartBody::parse(contentType, text, &why);
  if (!body) throw ApiError(400, "bad_multipart", why);
  // image and message point into body, which ends with this call, so the post takes copies of
  // their data.
  const MultipartPart* image = body->find("image");
  if (!image || image->data.empty()) throw ApiError(422, "bad_field", "the photo goes in the part \"image\"");
  if (image->data.size() > SocialRules::kMaxPhotoBytes) throw ApiError(413, "photo_too_large", "a photo is 8 MB at most");
  // Reads the header only, for the signature and the dimensions that go into the post.
  const auto info = SocialRules::png(image->data);
  if (!info) throw ApiError(422, "not_png", "the photo must be a PNG picture");
  const MultipartPart* message = body->find("message");
  PhotoPost post{image->data, message ? message->data : "", info->width, info->height};
  if (post.message.size() > SocialRules::kMaxMessageBytes) throw ApiError(422, "bad_field", "the message is 2 KB at most");
  // A part's bytes are anything; the message is stored as text and listed in JSON answers.
  if (!validUtf8(post.message)) throw ApiError(422, "bad_field", "the message must be UTF-8 text");
  return post;
}

// Gives null both for a missing picture and for one that is no PNG, too large in bytes, or outside
// 16 to 2048 pixels a side. The pointer leads into upload, which must outlive it.
const MultipartPart* profilePicture(const MultipartBody& upload) {
  const MultipartPart* picture = upload.find("picture");
  const auto info = picture ? SocialRules::png(picture->data) : std::nullopt;
  // Testing info first also covers a missing part, so picture is not null in the tests after it.
  if (!info || picture->data.size() > kMaxProfilePictureBytes || info->width < 16 || info->height < 16 ||
      info->width > 2048 || info->height > 2048)
    return nullptr;
  return picture;
}

// The fields come back even when the form is refused, and refusal names only the first rule
// broken.
SignupForm readSignupForm(const FormFields& form) {
  SignupForm f{formField(form, "name"), formField(form, "username"), formField(form, "password")};
  if (!SocialRules::displayName(f.name)) f.refusal = "Please enter your name (up to 40 characters).";
  else if (!SocialRules::username(f.username))
    f.refusal = "A username is 3 to 32 lower-case letters, digits, dots, dashes or underscores.";
  else if (f.password.size() < 8 || f.password.size() > 256) f.refusal = "A password needs at least 8 characters.";
  return f;
}

// An absent field and an empty one look the same to the caller.
std::string formField(const FormFields& form, const char* name) {
  auto it = form.find(name);
  return it == form.end() ? "" : it->second;
}

}  // namespace qs
