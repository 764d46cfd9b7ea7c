/*
 * Issues, checks and revokes access tokens kept in the social_token table. The table holds a hash
 * of the token, so the caller of issue() gets the one readable copy, and check() and revoke() hash
 * what they are given to find the row. Scopes travel as one text column: joined on issue, split
 * again on check.
 */
#include "server/SocialTokenStore.h"

#include "server/Tokens.h"
#include "server/protocol/ApiError.h"
#include "server/protocol/BearerToken.h"

namespace qs {

// Times are in milliseconds; the row stores the absolute expiry nowMs + ttlMs, so a later change
// of ttlMs leaves issued tokens as they are.
std::string SocialTokenStore::issue(DbConnection& db, const std::string& userId,
                                    const std::vector<std::string>& scopes, int64_t nowMs, int64_t ttlMs) {
  std::string joined;
  // {"a", "b"} becomes "a b"; the space goes in front of later scopes, so none trails.
  for (const auto& s : scopes) joined += (joined.empty() ? "" : " ") + s;
  const std::string token = Tokens::newToken();
  db.query("insert into social_token (token_hash, user_id, scopes, expires_at) values ($1, $2, $3, $4)",
           {Tokens::hash(token), userId, joined, nowMs + ttlMs});
  return token;
}

SocialGrant SocialTokenStore::check(DbConnection& db, const std::string& token, int64_t nowMs) {
  if (!wellFormedToken(token)) throw ApiError(401, "invalid_social_token", "the social access token is not valid");
  const DbRows rows = db.query("select user_id, scopes, expires_at, revoked from social_token where token_hash = $1",
                               {Tokens::hash(token)});
  // Unknown, revoked and expired tokens get the same answer as malformed ones, so a client cannot
  // tell them apart. A token whose expires_at equals nowMs has already expired.
  if (rows.empty() || rows.front().boolean(3) || rows.front().i64(2) <= nowMs)
    throw ApiError(401, "invalid_social_token", "the social access token is not valid");
  return {rows.front().str(0), splitScopes(rows.front().str(1))};
}

void SocialTokenStore::revoke(DbConnection& db, const std::string& token) {
  db.query("update social_token set revoked = true where token_hash = $1", {Tokens::hash(token)});
}

// Splits on commas as well as spaces and drops empty pieces: "a, b" gives "a" and "b", and empty
// text gives an empty list.
std::vector<std::string> SocialTokenStore::splitScopes(const std::string& text) {
  std::vector<std::string> out;
  std::string current;
  for (char c : text) {
    if (c == ',' || c == ' ') {
      if (!current.empty()) out.push_back(std::move(current));
      current.clear();
    } else {
      current.push_back(c);
    }
  }
  if (!current.empty()) out.push_back(std::move(current));
  return out;
}

}  // namespace qs
