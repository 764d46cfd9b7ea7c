/*
 * Takes the token out of a bearer header value: the scheme must match, then the rest must have the
 * exact token length and alphabet.
 */
#include "server/protocol/BearerToken.h"

#include <algorithm>

namespace qs {

bool wellFormedToken(std::string_view token) {
  if (token.size() != kTokenChars) return false;
  return std::all_of(token.begin(), token.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
  });
}

std::optional<std::string> parseBearer(std::string_view header) {
  constexpr std::string_view kScheme = "Bearer ";
  if (header.size() <= kScheme.size()) return std::nullopt;
  // Only the capital in kScheme may differ in case, as 'B' + 32 is 'b': "bearer " matches, "BEARER
  // " does not.
  if (!std::equal(kScheme.begin(), kScheme.end(), header.begin(),
                  [](char a, char b) { return a == b || (a >= 'A' && a <= 'Z' && a + 32 == b); }))
    return std::nullopt;
  std::string_view token = header.substr(kScheme.size());
  if (!wellFormedToken(token)) return std::nullopt;
  return std::string(token);
}

}  // namespace qs
