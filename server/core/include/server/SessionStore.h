#pragma once
// Player sessions: issued at sign-in, stored as the token's hash, sliding
// expiry, revocable. A token is checked on every request (no cache), so a
// revoked or expired one is refused at once.
#include "server/Caller.h"
#include "server/DbConnection.h"

#include <string>

namespace qs {

class SessionStore {
 public:
  // Returns the token; only its hash is stored.
  static std::string issue(DbConnection& db, int64_t accountId, const std::string& kind, int64_t nowMs,
                           int64_t ttlMs);
  // Throws ApiError 401 (unknown, expired or revoked). With `slide`, a session
  // past half its life is extended to a full ttl.
  static Caller authenticate(DbConnection& db, const std::string& token, int64_t nowMs, int64_t ttlMs, bool slide);
  static void revoke(DbConnection& db, const std::string& tokenHash);
};

}  // namespace qs
