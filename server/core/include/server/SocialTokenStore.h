#pragma once
// Access tokens of the stand-in social network: issued at login, stored hashed
// with their scopes, checked by the backend's social sign-in.
#include "server/DbConnection.h"

#include <string>
#include <vector>

namespace qs {

struct SocialGrant {
  std::string userId;
  std::vector<std::string> scopes;
};

class SocialTokenStore {
 public:
  static std::string issue(DbConnection& db, const std::string& userId, const std::vector<std::string>& scopes,
                           int64_t nowMs, int64_t ttlMs);
  // Throws ApiError 401 "invalid_social_token" for an unknown, expired or revoked token.
  static SocialGrant check(DbConnection& db, const std::string& token, int64_t nowMs);
  static void revoke(DbConnection& db, const std::string& token);
  // "a,b c" → {"a","b","c"}
  static std::vector<std::string> splitScopes(const std::string& text);
};

}  // namespace qs
