#pragma once
// Who a graph request comes from: its bearer token, checked against the
// social network's tokens, and the permission the call needs.
#include "server/DbConnection.h"
#include "server/HttpRequest.h"
#include "server/SocialTokenStore.h"

#include <string>

namespace qs {

class SocialAuth {
 public:
  // 401 missing_token / malformed_token / invalid_social_token, or 403
  // "permission_missing" (naming the permission) when the token was not
  // granted `permission`.
  static SocialGrant require(DbConnection& db, const HttpRequest& req, const std::string& permission, int64_t nowMs);
  // The graph node of a path: only the caller ("me" or the caller's own id);
  // 403 "not_your_object" for anyone else's.
  static void requireSelf(const HttpRequest& req, const SocialGrant& grant);
  // "http://host" of the request, for the addresses of pictures.
  static std::string origin(const HttpRequest& req);
};

}  // namespace qs
