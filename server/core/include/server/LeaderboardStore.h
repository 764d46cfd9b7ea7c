#pragma once
// Leaderboard records with the best-score rule: one record per player and
// board, and a lower score never replaces a higher one. Listings are ordered
// by score (highest first), then by who reached it first.
#include "server/DbConnection.h"
#include "server/RankIndex.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qs {

struct BoardEntry {
  int64_t accountId = 0;
  int64_t score = 0;
  int64_t rank = 0;
  std::string name;
  int64_t avatar = 0;
  std::string socialId;  // set for a player signed in through the social network

  nlohmann::json toJson(int64_t me) const;
};

class LeaderboardStore {
 public:
  explicit LeaderboardStore(std::unique_ptr<RankIndex> ranks) : ranks_(std::move(ranks)) {}
  void setIndex(std::unique_ptr<RankIndex> ranks) { ranks_ = std::move(ranks); }

  std::optional<int64_t> score(DbConnection& db, const std::string& board, int64_t accountId);
  // Keeps the higher of the stored and the given score; the score after.
  int64_t submit(DbConnection& db, const std::string& board, int64_t accountId, int64_t score, int64_t nowMs);
  // Sets the record as it is (no best rule, no cap): the operator's routes.
  void set(DbConnection& db, const std::string& board, int64_t accountId, int64_t score, int64_t nowMs);
  // Deletes the account's records on every board.
  void removeAll(DbConnection& db, int64_t accountId);
  int64_t rankOf(DbConnection& db, const std::string& board, int64_t score) { return ranks_->rankOf(db, board, score); }
  int64_t size(DbConnection& db, const std::string& board) { return ranks_->size(db, board); }

  std::vector<BoardEntry> top(DbConnection& db, const std::string& board, int limit);
  // The window of `limit` records with the player in it, about in the middle.
  std::vector<BoardEntry> around(DbConnection& db, const std::string& board, int64_t accountId, int limit);
  // The records of the given accounts (and the player's own), in board order.
  std::vector<BoardEntry> among(DbConnection& db, const std::string& board, std::vector<int64_t> accounts, int limit);

 private:
  std::vector<BoardEntry> page(DbConnection& db, const std::string& board, int64_t offset, int limit);
  void rank(DbConnection& db, const std::string& board, std::vector<BoardEntry>& rows);
  std::unique_ptr<RankIndex> ranks_;
};

}  // namespace qs
