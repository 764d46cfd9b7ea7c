#pragma once
// Where a score stands on its board. The records themselves always live in
// the database; an index answers the rank questions. The SQL index asks the
// records (board, score) index; a sorted set per board in Redis can stand in
// front of it on a bigger deployment by implementing the same calls.
#include "server/DbConnection.h"

#include <string>

namespace qs {

class RankIndex {
 public:
  virtual ~RankIndex() = default;
  // 1 + the number of records on the board with a higher score: players with
  // equal scores share a rank.
  virtual int64_t rankOf(DbConnection& db, const std::string& board, int64_t score) = 0;
  // How many records the board holds.
  virtual int64_t size(DbConnection& db, const std::string& board) = 0;
  // A record was written (its best score is now `score`); an index kept
  // outside the database follows it here.
  virtual void updated(const std::string& board, int64_t accountId, int64_t score) = 0;
  // The account's records left every board (a guest's records joined another account).
  virtual void removed(int64_t accountId) = 0;
};

// Ranks by query on the leaderboard_rank index (SQLite and PostgreSQL).
class SqlRankIndex : public RankIndex {
 public:
  int64_t rankOf(DbConnection& db, const std::string& board, int64_t score) override;
  int64_t size(DbConnection& db, const std::string& board) override;
  void updated(const std::string&, int64_t, int64_t) override {}
  void removed(int64_t) override {}
};

}  // namespace qs
