/*
 * Maps an external identity (provider and subject) to an account id, adding account, identity and
 * wallet rows at first sign-in, and parses such ids from text. Sign-in opens no transaction
 * itself, so the caller's must cover all its statements.
 */
#include "server/AccountStore.h"

#include "server/protocol/ApiError.h"

#include <charconv>

namespace qs {

int64_t AccountStore::signIn(DbConnection& db, const std::string& provider, const std::string& subject, bool create,
                             const std::optional<std::string>& displayName, std::optional<int64_t> avatar,
                             int64_t nowMs) {
  const DbRows found =
      db.query("select account_id from identity where provider = $1 and subject = $2", {provider, subject});
  if (!found.empty()) {
    const int64_t id = found.front().i64(0);
    // An absent value keeps what is stored; a present but empty name overwrites it.
    if (displayName) db.query("update account set display_name = $2 where id = $1", {id, *displayName});
    if (avatar) db.query("update account set avatar = $2 where id = $1", {id, *avatar});
    return id;
  }
  if (!create) throw ApiError(404, "no_account", "no account for this identity");
  const int64_t id = db.query("insert into account (created_at, display_name, avatar) values ($1, $2, $3) returning id",
                              {nowMs, displayName.value_or(""), avatar.value_or(0)})
                         .front()
                         .i64(0);
  // The account goes in first because this row needs its id. On a conflict no row comes back, and
  // the throw relies on a rollback to drop that new account.
  const DbRows linked = db.query(
      "insert into identity (provider, subject, account_id) values ($1, $2, $3) "
      "on conflict (provider, subject) do nothing returning account_id",
      {provider, subject, id});
  // Another sign-in of the same identity won the race: run again, which finds it.
  if (linked.empty()) throw DbRetry("identity created concurrently");
  db.query("insert into wallet (account_id, currency, balance, version) values ($1, 'CN', 0, 0)", {id});
  return id;
}

std::optional<int64_t> AccountStore::parsePlayerId(std::string_view text) {
  int64_t id = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), id);
  // The end check refuses trailing characters: "12a" parses 12 but stops before the "a". Overflow
  // sets ec, and "007" passes as 7.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || id <= 0) return std::nullopt;
  return id;
}

}  // namespace qs
