// The game's readers of the social network's answers on any body a hostile
// network may send: the token exchange, a refusal and its text, the profile
// and a friend list, never a crash or a throw. A token goes into the
// Authorization header (token characters only); the invite window then reads
// each friend's id, first name and picture address with defaults, and that
// must not throw either. The same bytes are also read as the browser's return
// from the login page (a target such as "/quibbly/login?code=…&state=s7Ate"):
// a code is taken only with the login's state, and goes into JSON.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "services/SocialAnswers.h"

namespace {

using json = nlohmann::json;

bool TokenChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::string_view("-_.~+/=").find(c) != std::string_view::npos;
}

// The reads the invite window makes of a friend.
void ReadLikeTheInviteWindow(const json& f) {
  if (f.value("id", std::string()).empty() || f.value("id", std::string()).size() > 64) std::abort();
  if (f.value("first_name", std::string()).size() > 128) std::abort();
  if (f.contains("picture")) {
    const std::string url = f.at("picture").at("data").at("url").get<std::string>();
    if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const json j = json::parse(std::string_view(reinterpret_cast<const char*>(data), size), nullptr, false);
  if (auto t = SocialAnswers::ReadToken(j)) {
    if (t->accessToken.empty() || t->accessToken.size() > 256 || t->userId.size() > 64) std::abort();
    for (char c : t->accessToken)
      if (!TokenChar(c)) std::abort();
    for (const std::string& p : t->permissions)
      if (p.size() > 64) std::abort();
  }
  SocialAnswers::TokenRefused(401, j);
  if (SocialAnswers::Describe(500, "", j).size() > 200) std::abort();
  if (auto p = SocialAnswers::ReadProfile(j))
    if (p->id.empty() || p->id.size() > 64 || p->name.size() > 128) std::abort();
  using Kind = SocialAnswers::LoginRedirect::Kind;
  const auto back = SocialAnswers::ReadRedirect(std::string_view(reinterpret_cast<const char*>(data), size),
                                                "/quibbly/login", "s7Ate");
  if (back.kind == Kind::Code) {
    if (back.text.empty() || back.text.size() > 256) std::abort();
    for (char c : back.text)
      if (!TokenChar(c)) std::abort();
    json{{"code", back.text}}.dump();
  }
  if (back.kind == Kind::Failed) {
    if (back.text.empty() || back.text.size() > 100) std::abort();
    for (char c : back.text)
      if (c < 0x20 || c >= 0x7f) std::abort();
  }
  for (size_t most : {size_t(0), size_t(2), size_t(100)}) {
    if (auto friends = SocialAnswers::ReadFriends(j, most)) {
      if (friends->size() > most) std::abort();
      for (const json& f : *friends) ReadLikeTheInviteWindow(f);
    }
  }
  return 0;
}
