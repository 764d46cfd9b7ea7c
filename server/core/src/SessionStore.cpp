/*
 * Issues, checks and ends login sessions kept in the session table. Only a hash of the token is
 * stored, so the raw token exists just in the return value of issue; authenticate hashes what the
 * client sends to find the row, and hands the hash on in Caller, which is the form revoke takes.
 */
#include "server/SessionStore.h"

#include "server/Tokens.h"
#include "server/protocol/ApiError.h"

namespace qs {

std::string SessionStore::issue(DbConnection& db, int64_t accountId, const std::string& kind, int64_t nowMs,
                                int64_t ttlMs) {
  const std::string token = Tokens::newToken();
  db.query("insert into session (token_hash, account_id, kind, expires_at) values ($1, $2, $3, $4)",
           {Tokens::hash(token), accountId, kind, nowMs + ttlMs});
  return token;
}

Caller SessionStore::authenticate(DbConnection& db, const std::string& token, int64_t nowMs, int64_t ttlMs,
                                  bool slide) {
  const std::string hash = Tokens::hash(token);
  const DbRows rows = db.query(
      "select s.account_id, s.kind, s.expires_at, s.revoked, a.disabled from session s "
      "join account a on a.id = s.account_id where s.token_hash = $1",
      {hash});
  if (rows.empty()) throw ApiError(401, "invalid_token", "unknown session token");
  const DbRow& r = rows.front();
  // A session both revoked and expired is reported as revoked.
  if (r.boolean(3)) throw ApiError(401, "revoked_token", "the session was ended");
  const int64_t expiresAt = r.i64(2);
  if (expiresAt <= nowMs) throw ApiError(401, "expired_token", "the session has expired");
  if (r.boolean(4)) throw ApiError(403, "account_disabled", "the account is disabled");
  // Renewal waits until under half the lifetime is left, which spares a write on most requests:
  // with a ttl of 1000 ms, 600 left changes nothing, 400 left resets it to 1000.
  if (slide && expiresAt - nowMs < ttlMs / 2)
    db.query("update session set expires_at = $2 where token_hash = $1", {hash, nowMs + ttlMs});
  return Caller{r.i64(0), r.str(1), hash};
}

void SessionStore::revoke(DbConnection& db, const std::string& tokenHash) {
  db.query("update session set revoked = true where token_hash = $1", {tokenHash});
}

}  // namespace qs
