#pragma once
// Where a score stands on its board. The records themselves always live in
// the database; an index answers the rank questions. The SQL index asks the
// records (board, score) index; a sorted set per board in Redis stands in
// front of it on a bigger deployment (cluster::RedisRankIndex).
#include "server/DbConnection.h"

#include <optional>
#include <string>
#include <vector>

namespace qs {

class RankIndex {
 public:
  virtual ~RankIndex() = default;
  // 1 + the number of records on the board with a higher score: players with
  // equal scores share a rank.
  virtual int64_t rankOf(DbConnection& db, const std::string& board, int64_t score) = 0;
  // rankOf for each score, in order (one trip for an index kept elsewhere).
  virtual std::vector<int64_t> ranksOf(DbConnection& db, const std::string& board, const std::vector<int64_t>& scores);
  // The score at `position` in board order (0: the highest) when the index
  // can tell it without walking the records before it; nullopt otherwise and
  // past the end. Listings start their page there.
  virtual std::optional<int64_t> scoreAt(DbConnection&, const std::string&, int64_t) { return std::nullopt; }
  // How many records the board holds.
  virtual int64_t size(DbConnection& db, const std::string& board) = 0;
  // A record's score is now `score`, written through `db` in the current job;
  // an index kept outside the database follows once that write commits.
  // `exact`: the score may have gone down (an operator set it); otherwise
  // scores only rise, so an update arriving late never lowers a newer one.
  virtual void updated(DbConnection& db, const std::string& board, int64_t accountId, int64_t score,
                       bool exact = false) = 0;
  // The account's record left the board (a guest's records joined another account).
  virtual void removed(DbConnection& db, const std::string& board, int64_t accountId) = 0;
};

// Ranks by query on the leaderboard_rank index (SQLite and PostgreSQL).
class SqlRankIndex : public RankIndex {
 public:
  int64_t rankOf(DbConnection& db, const std::string& board, int64_t score) override;
  int64_t size(DbConnection& db, const std::string& board) override;
  void updated(DbConnection&, const std::string&, int64_t, int64_t, bool) override {}
  void removed(DbConnection&, const std::string&, int64_t) override {}
};

}  // namespace qs
