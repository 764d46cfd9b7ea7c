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

// Nobody has friends (a server without the social network).
class NoFriends : public FriendsSource {
 public:
  std::vector<int64_t> friendsOf(DbConnection&, int64_t, int) override { return {}; }
};

// The accepted friendships of the social network, for a player signed in
// through it: the accounts of those friends who play the game.
class SocialFriends : public FriendsSource {
 public:
  std::vector<int64_t> friendsOf(DbConnection& db, int64_t accountId, int limit) override;
};

}  // namespace qs
