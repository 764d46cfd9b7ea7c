// The social network's request readers on any bytes: the graph paging and
// picture parameters, the app request, activity and photo bodies, the code
// grant of a token request, the login request of the authorize page and the
// web page's forms, cookies and profile picture upload. Each gives a value that keeps the route's
// rules or an ApiError with a client status (whose error body serialises),
// never another exception or a crash. What is accepted can be stored and
// quoted in a JSON answer (UTF-8), and a redirect back to the app stays on the
// app's loopback address with nothing that could break the Location header.
//
// Input: the first byte picks the reader; the rest is what the route reads
// (a query string as it follows '?', a body, or for the photo and the profile
// picture a content type line, then the body).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "ReaderInput.h"
#include "server/protocol/ApiError.h"
#include "server/protocol/AuthBodies.h"
#include "server/protocol/AuthorizeRequest.h"
#include "server/protocol/FormBody.h"
#include "server/protocol/QueryString.h"
#include "server/protocol/SocialBodies.h"
#include "server/protocol/SocialRules.h"
#include "server/protocol/Utf8.h"

namespace {

using json = nlohmann::json;
constexpr const char* kApp = "quibbly-app";

void Quotable(const std::string& text) {
  if (!qs::validUtf8(text)) std::abort();
  json(text).dump();
}

std::optional<qs::QueryParams> Query(std::string_view text) {
  const qs::RequestTarget target = qs::parseTarget("/social/v1/graph/me/friends?" + std::string(text));
  if (!target.valid) return std::nullopt;  // the HTTP layer answers 400 before any route
  for (const auto& [k, v] : target.query) {
    Quotable(k);
    Quotable(v);
  }
  return target.query;
}

void Paging(std::string_view text) {
  const auto query = Query(text);
  if (!query) return;
  const qs::GraphPage page = qs::parseGraphPage(*query);
  if (page.limit < 1 || page.limit > 100 || page.offset > 999999) std::abort();
  const int side = qs::parsePictureSize(*query);
  if (side < 0 || side > 9999) std::abort();
}

void AppRequest(std::string_view body) {
  const qs::AppRequestBody r = qs::parseAppRequest(body);
  if (r.message.empty() || r.message.size() > qs::SocialRules::kMaxMessageBytes || r.to.size() > qs::SocialRules::kMaxRecipients)
    std::abort();
  for (size_t i = 0; i < r.to.size(); ++i) {
    if (r.to[i].empty() || r.to[i].size() > 64) std::abort();
    for (size_t k = 0; k < i; ++k)
      if (r.to[k] == r.to[i]) std::abort();  // one row per recipient
  }
  json{{"request", "x"}, {"to", r.to}, {"m", r.message}, {"t", r.title}, {"d", r.data}}.dump();
}

void CodeGrant(bool form, std::string_view body) {
  const json fields = qs::parseTokenRequest(form ? "application/x-www-form-urlencoded" : "application/json", body);
  const qs::CodeGrant g = qs::parseCodeGrant(fields, kApp);
  if (g.code.empty() || g.redirectUri.empty() || !qs::SocialRules::pkceText(g.verifier)) std::abort();
}

// The consent page's checks on a GET query or a posted form, then the
// address the browser is sent back to.
void Authorize(bool form, std::string_view text) {
  std::optional<qs::QueryParams> params;
  if (form) {
    if (auto f = qs::parseForm(text)) params = *f;
  } else {
    params = Query(text);
  }
  if (!params) return;
  std::string why;
  const auto r = qs::AuthorizeRequest::check(*params, kApp, why);
  if (!r) {
    if (why.empty()) std::abort();
    return;
  }
  if (r->scopes.empty() || !qs::SocialRules::loopbackRedirect(r->oauth.at("redirect_uri"))) std::abort();
  for (const std::string& s : r->scopes)
    if (!qs::SocialRules::knownScope(s)) std::abort();
  for (const char* answer : {"code=abc", "error=access_denied"}) {
    const std::string to = r->back(answer);
    if (to.rfind(r->oauth.at("redirect_uri") + "?", 0) != 0) std::abort();
    for (unsigned char c : to)
      if (c <= 0x20 || c >= 0x7f) std::abort();
  }
  for (const auto& [k, v] : r->oauth) Quotable(v);
}

void Signup(std::string_view body) {
  const auto form = qs::parseForm(body);
  if (!form) return;
  const qs::SignupForm f = qs::readSignupForm(*form);
  if (f.refusal) return;
  if (!qs::SocialRules::username(f.username) || f.password.size() < 8) std::abort();
  Quotable(f.name);  // the name is in every graph answer about the user
}

void Photo(std::string_view input) {
  const size_t eol = input.find('\n');
  if (eol == std::string_view::npos) return;
  const qs::PhotoPost p = qs::parsePhotoPost(input.substr(0, eol), input.substr(eol + 1));
  if (!qs::SocialRules::png(p.png) || p.width < 1 || p.height < 1 || p.message.size() > qs::SocialRules::kMaxMessageBytes)
    std::abort();
  Quotable(p.message);  // the message is stored and listed with the photo
}

void ProfilePicture(std::string_view input) {
  const size_t eol = input.find('\n');
  if (eol == std::string_view::npos) return;
  const auto upload = qs::MultipartBody::parse(input.substr(0, eol), input.substr(eol + 1));
  if (!upload) return;
  if (const qs::MultipartPart* p = qs::profilePicture(*upload)) {
    const auto info = qs::SocialRules::png(p->data);
    if (!info || p->data.size() > qs::kMaxProfilePictureBytes || info->width < 16 || info->width > 2048 ||
        info->height < 16 || info->height > 2048)
      std::abort();
  }
}

void Read(uint8_t which, std::string_view body) {
  switch (which % 11) {
    case 0: return Paging(body);
    case 1: return AppRequest(body);
    case 2: return qs::parseActivity(body, kApp);
    case 3: return CodeGrant(true, body);
    case 4: return CodeGrant(false, body);
    case 5: return Authorize(false, body);
    case 6: return Authorize(true, body);
    case 7: return Signup(body);
    case 8: return Photo(body);
    case 9:
      for (const auto& [k, v] : qs::parseCookies(body))
        if (k.empty() || k.find(';') != std::string::npos || v.find(';') != std::string::npos) std::abort();
      return;
    case 10: return ProfilePicture(body);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return RunReader(data, size, Read); }
