/*
 * Keeps each account's key-value data as text rows with a version per key. write() takes a
 * player's request and merges new values with stored ones by the rules for the key, while
 * writeRaw() stores what it is given. Both make their changes in one transaction, so a batch of
 * keys is saved whole or not at all.
 */
#include "server/UserDataStore.h"

#include "server/DbTransaction.h"
#include "server/protocol/ApiError.h"
#include "server/protocol/UserDataRules.h"


namespace qs {
namespace {

// A new key starts at version 1 and each later write adds 1, even if the value stays the same.
void upsert(DbConnection& db, int64_t accountId, const std::string& key, const std::string& value, int64_t nowMs) {
  db.query(
      "insert into user_data (account_id, key, value, version, updated_at) values ($1, $2, $3, 1, $4) "
      "on conflict (account_id, key) do update set value = excluded.value, version = user_data.version + 1, "
      "updated_at = excluded.updated_at",
      {accountId, key, value, nowMs});
}

}  // namespace

nlohmann::json UserDataStore::read(DbConnection& db, int64_t accountId) {
  nlohmann::json data = nlohmann::json::object();
  for (const DbRow& r : db.query("select key, value, version from user_data where account_id = $1", {accountId}))
    data[r.str(0)] = {{"value", r.str(1)}, {"version", r.i64(2)}};
  return {{"data", data}};
}

nlohmann::json UserDataStore::write(DbConnection& db, int64_t accountId, const nlohmann::json& body, int64_t nowMs) {
  // Parsed before the transaction opens, so a bad body costs no write lock.
  const UserDataWrite w = UserDataRules::parseWrite(body);
  DbTransaction tx(db, true);
  for (const auto& [key, value] : w.data) {
    const DbRows stored = db.query("select value from user_data where account_id = $1 and key = $2", {accountId, key});
    // Empty means that no row exists, which merge() can tell from a stored empty string.
    std::optional<std::string> old;
    if (!stored.empty()) old = stored.front().str(0);
    upsert(db, accountId, key, UserDataRules::merge(key, old, value), nowMs);
  }
  // Removal follows the writes, so a key named in both lists ends up deleted.
  for (const std::string& key : w.remove)
    db.query("delete from user_data where account_id = $1 and key = $2", {accountId, key});
  // The highest version among the rows that remain: keys at 2 and 5 give 5, and no rows give 0.
  const int64_t version =
      db.query("select coalesce(max(version), 0) from user_data where account_id = $1", {accountId}).front().i64(0);
  tx.commit();
  return {{"dataVersion", version}};
}

// A null deletes the key. Strings are stored without quotes and other values as JSON text, so the
// number 5 becomes "5".
void UserDataStore::writeRaw(DbConnection& db, int64_t accountId, const nlohmann::json& data, int64_t nowMs) {
  DbTransaction tx(db, true);
  for (const auto& [key, value] : data.items()) {
    if (value.is_null())
      db.query("delete from user_data where account_id = $1 and key = $2", {accountId, key});
    else
      upsert(db, accountId, key, value.is_string() ? value.get<std::string>() : value.dump(), nowMs);
  }
  tx.commit();
}

}  // namespace qs
