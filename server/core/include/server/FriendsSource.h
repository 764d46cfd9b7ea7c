#pragma once
// Whose records the friends view of a leaderboard shows: the accounts of the
// player's friends on the social network. Guests have none.
#include "server/DbConnection.h"

#include <vector>

namespace qs {

class FriendsSource {
 public:
  virtual ~FriendsSource() = default;
  // The accounts of the account's friends (at most `limit`), not the account itself.
  virtual std::vector<int64_t> friendsOf(DbConnection& db, int64_t accountId, int limit) = 0;
};

// Until the social network keeps friendships, nobody has friends.
class NoFriends : public FriendsSource {
 public:
  std::vector<int64_t> friendsOf(DbConnection&, int64_t, int) override { return {}; }
};

}  // namespace qs
