#pragma once
// The game services' rules over the stores: scores checked against what the
// server knows, achievements judged by the server's match counters, and a
// guest's records joining the account the player logs in to.
#include "server/Caller.h"
#include "server/DbConnection.h"
#include "server/FriendsSource.h"
#include "server/LeaderboardStore.h"
#include "server/MatchStats.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

namespace qs {

class GameServices {
 public:
  GameServices(std::unique_ptr<RankIndex> ranks, std::unique_ptr<FriendsSource> friends);
  // The server's one instance (ranks by query, friends from the social network), shared by
  // the routes and the room service. Replace its parts before the listeners run.
  static GameServices& shared();
  void setFriends(std::unique_ptr<FriendsSource> friends) { friends_ = std::move(friends); }
  void setRankIndex(std::unique_ptr<RankIndex> ranks) { boards_.setIndex(std::move(ranks)); }

  LeaderboardStore& boards() { return boards_; }
  FriendsSource& friends() { return *friends_; }

  // The highest score the server lets the account hold on the board: the
  // server-counted wins; the 1400 levels there are, and the sum of the
  // account's uploaded level counters when it has uploaded them.
  int64_t cap(DbConnection& db, const std::string& board, int64_t accountId);
  // {score, rank, accepted}: the reported score capped, kept by the best rule.
  nlohmann::json report(DbConnection& db, const std::string& board, int64_t accountId, int64_t score, int64_t nowMs);

  // [{id, completed}] for every achievement, in the catalogue's order.
  nlohmann::json achievements(DbConnection& db, int64_t accountId);
  // Marks it completed; a multiplayer one only when the server's counters
  // earn it (else ApiError 422 not_earned). Repeats change nothing.
  bool complete(DbConnection& db, int64_t accountId, const std::string& id, int64_t nowMs);
  // Unlocks every multiplayer achievement the counters earn (after a match).
  void unlockEarned(DbConnection& db, int64_t accountId, const MatchCounters& c, int64_t nowMs);

  // Moves a guest account's records, achievements and match counters to the
  // social account (the best of each board, the union of the achievements, the
  // counters added). Running it again moves nothing. Returns what moved.
  int64_t claim(DbConnection& db, int64_t guestAccount, int64_t account, int64_t nowMs);

 private:
  std::unique_ptr<FriendsSource> friends_;
  LeaderboardStore boards_;
};

}  // namespace qs
