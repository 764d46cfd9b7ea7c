#pragma once
// The social network's answers as the game reads them. A network (or anything
// posing as one) may send any bytes: each reader gives either a value whose
// fields have their kinds and sane sizes, or nothing, never an exception.
// Plain code (no engine, no I/O), so that the fuzz targets build it with clang.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "services/SocialToken.h"

namespace SocialAnswers {

// The token exchange's {access_token, user_id?, granted_scopes?}. The token
// goes into the Authorization header: 1..256 characters of A-Z a-z 0-9 - _ . ~ + / =.
// The user id is at most 64 bytes, each scope a string of at most 64 bytes.
std::optional<SocialToken> ReadToken(const nlohmann::json& j);

// Whether a 401 answer says the network no longer accepts the token
// ({"error":{"code":"invalid_social_token"}}).
bool TokenRefused(int status, const nlohmann::json& j);

// The error text of a failed call: the transport's error, the answer's
// error message (at most 200 bytes kept), or "error <status>".
std::string Describe(int status, const std::string& transportError, const nlohmann::json& j);

// The profile of /me: {id (a string of 1..64 bytes), name?}.
struct Profile {
  std::string id;
  std::string name;  // "" when absent or not text; at most 128 bytes
};
std::optional<Profile> ReadProfile(const nlohmann::json& j);

// The friends of a friend-list page {data:[…]}, rebuilt from what is
// well-formed: [{id, first_name, picture?:{data:{url}}}] with the id a string of
// 1..64 bytes, the first name at most 128 bytes ("" when absent) and the
// picture an http(s) address; at most `most` of them. Nullopt without a data list.
std::optional<std::vector<nlohmann::json>> ReadFriends(const nlohmann::json& j, size_t most);

// The browser's return from the login page, as the game's loopback port
// receives it: "/quibbly/login?code=…&state=…" or "…?error=…&state=…". The
// network chooses it, and any page in the browser can send one too.
struct LoginRedirect {
  enum class Kind {
    Other,     // not the login's path (a favicon or the like): ignored
    Mismatch,  // not the state this login sent
    Denied,    // the person cancelled (error=access_denied)
    Failed,    // another error, named in `text`
    NoCode,    // no usable code
    Code,      // `text` is the code to exchange
  } kind = Kind::Other;
  // The code (token characters only, it goes into the exchange's JSON), or
  // the error as printable ASCII of at most 100 bytes.
  std::string text;
};
LoginRedirect ReadRedirect(std::string_view target, std::string_view path, std::string_view state);

}  // namespace SocialAnswers
