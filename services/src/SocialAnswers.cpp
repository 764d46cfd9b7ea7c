/*
 * Reads the social network's JSON answers and the browser's login redirect into plain values,
 * without sending anything or keeping state. The readers go through Member and String, which turn
 * a missing, mistyped or overlong member into "nothing"; each reader then decides whether that
 * spoils the whole answer or just one field.
 */
#include "services/SocialAnswers.h"

#include "engine/net/Url.h"
#include "services/BackendAnswers.h"

#include <algorithm>
#include <string_view>

namespace SocialAnswers {

namespace {

using json = nlohmann::json;

// A member holding JSON null is still found; nullptr means that j is no object or lacks the key.
// The pointer is valid only while j is.
const json* Member(const json& j, const char* key) {
  if (!j.is_object()) return nullptr;
  auto it = j.find(key);
  return it == j.end() ? nullptr : &*it;
}

// Text over the limit, counted in bytes, is refused and not cut, since a shortened token or id
// would be a different one.
std::optional<std::string> String(const json& j, const char* key, size_t most) {
  const json* m = Member(j, key);
  if (!m || !m->is_string() || m->get_ref<const std::string&>().size() > most) return std::nullopt;
  return m->get<std::string>();
}

// picture.data.url when it is a web address the game may download.
std::optional<std::string> PictureUrl(const json& f) {
  const json* picture = Member(f, "picture");
  const json* data = picture ? Member(*picture, "data") : nullptr;
  auto url = data ? String(*data, "url", 2048) : std::nullopt;
  if (!url || (url->rfind("http://", 0) != 0 && url->rfind("https://", 0) != 0)) return std::nullopt;
  return url;
}

}  // namespace

// Only the access token is required. A missing user id becomes empty, and unusable scopes are
// skipped one by one.
std::optional<SocialToken> ReadToken(const json& j) {
  auto token = String(j, "access_token", 256);
  if (!token || !BackendAnswers::HeaderToken(*token)) return std::nullopt;
  SocialToken t;
  t.accessToken = std::move(*token);
  t.userId = String(j, "user_id", 64).value_or("");
  if (const json* scopes = Member(j, "granted_scopes"); scopes && scopes->is_array())
    for (const json& s : *scopes)
      if (s.is_string() && s.get_ref<const std::string&>().size() <= 64) t.permissions.push_back(s.get<std::string>());
  return t;
}

// Both the status and the code must match, so a 401 for another reason does not make SocialClient
// forget the login.
bool TokenRefused(int status, const json& j) {
  const json* error = Member(j, "error");
  return status == 401 && error && String(*error, "code", 64).value_or("") == "invalid_social_token";
}

// Picks the first that exists: the transport error, the server's own message, then the bare status
// such as "error 503".
std::string Describe(int status, const std::string& transportError, const json& j) {
  if (!transportError.empty()) return transportError;
  const json* error = Member(j, "error");
  if (auto message = error ? String(*error, "message", 200) : std::nullopt; message && !message->empty()) return *message;
  return "error " + std::to_string(status);
}

std::optional<Profile> ReadProfile(const json& j) {
  auto id = String(j, "id", 64);
  if (!id || id->empty()) return std::nullopt;
  return Profile{*id, String(j, "name", 128).value_or("")};
}

// No "data" array gives nullopt, while an empty one gives an empty list. Rows without a usable id
// do not count towards most.
std::optional<std::vector<json>> ReadFriends(const json& j, size_t most) {
  const json* data = Member(j, "data");
  if (!data || !data->is_array()) return std::nullopt;
  std::vector<json> out;
  for (const json& f : *data) {
    if (out.size() >= most) break;
    auto id = String(f, "id", 64);
    if (!id || id->empty()) continue;
    json row = {{"id", *id}, {"first_name", String(f, "first_name", 128).value_or("")}};
    if (auto url = PictureUrl(f)) row["picture"] = {{"data", {{"url", *url}}}};
    out.push_back(std::move(row));
  }
  return out;
}

LoginRedirect ReadRedirect(std::string_view target, std::string_view path, std::string_view state) {
  using Kind = LoginRedirect::Kind;
  // The path must end the target or be followed by '?': for "/cb", "/cb?x=1" goes on and "/cbx"
  // does not.
  if (target.substr(0, path.size()) != path || (target.size() > path.size() && target[path.size()] != '?'))
    return {};
  auto q = qe::net::Url::Query(target);
  // Checked before the error and the code, so neither is read from an answer to a different login.
  if (q["state"] != state) return {Kind::Mismatch, ""};
  if (const std::string& error = q["error"]; !error.empty()) {
    if (error == "access_denied") return {Kind::Denied, ""};
    std::string text;
    // At most 100 bytes are kept, and each one outside printable ASCII becomes '?', so the text
    // fits a log line.
    for (char c : error.substr(0, 100)) text.push_back(c >= 0x20 && c < 0x7f ? c : '?');
    return {Kind::Failed, text};
  }
  if (!BackendAnswers::HeaderToken(q["code"])) return {Kind::NoCode, ""};
  return {Kind::Code, q["code"]};
}

}  // namespace SocialAnswers
