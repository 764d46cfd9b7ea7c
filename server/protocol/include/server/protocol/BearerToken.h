#pragma once
// Session and social tokens: 32 random bytes written as unpadded base64url,
// sent as "Authorization: Bearer <token>".
#include <optional>
#include <string>
#include <string_view>

namespace qs {

constexpr size_t kTokenChars = 43;

// The token of an Authorization header value, or nullopt when the header is
// not "Bearer " followed by exactly one well-formed token.
std::optional<std::string> parseBearer(std::string_view header);

bool wellFormedToken(std::string_view token);

}  // namespace qs
