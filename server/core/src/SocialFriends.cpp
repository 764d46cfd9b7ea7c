/*
 * Finds the game accounts of an account's social friends through the identity table. An account
 * with no social identity gets an empty list.
 */
#include "server/FriendsSource.h"
#include "server/SocialStore.h"

namespace qs {

std::vector<int64_t> SocialFriends::friendsOf(DbConnection& db, int64_t accountId, int limit) {
  std::vector<int64_t> accounts;
  const DbRows me =
      db.query("select subject from identity where provider = 'social' and account_id = $1", {accountId});
  if (me.empty()) return accounts;
  for (const SocialUser& u : SocialStore::friends(db, me.front().str(0))) {
    // Only friends with an account count towards the limit; the others are passed over.
    if (int(accounts.size()) >= limit) break;
    const DbRows account =
        db.query("select account_id from identity where provider = 'social' and subject = $1", {u.id});
    if (!account.empty()) accounts.push_back(account.front().i64(0));
  }
  return accounts;
}

}  // namespace qs
