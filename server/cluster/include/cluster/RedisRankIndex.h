#pragma once
// Leaderboard ranks from a Redis sorted set per board. The database stays the
// record; the set is a copy that answers "how many scores are higher" in
// O(log n) instead of counting index entries:
//   qs:lb:{board}           zset account → best score, plus the member "*" at
//                           -inf, which says the set was filled from the database
//   qs:lb:{board}:building  the token of the process filling it (expires 30 s
//                           after its last page, should that process die)
//   qs:lb:{board}:next      the set being filled; qs:lb:{board}:gone the
//                           accounts removed meanwhile
// A set that is missing (never filled, Redis restarted empty, dropped) is
// filled by a job on the database pool while the answers come from SQL.
// Writes reach the set after their transaction commits (a rolled-back score
// never shows) and during a fill also reach the set being filled, so a fill
// that reads the records page by page loses nothing written meanwhile. Scores
// only rise (ZADD GT), so updates arriving out of order keep the best.
// A write that cannot reach Redis leaves the set behind the database; this
// process then drops the set at its next contact with Redis, and it is filled
// again. Any failure answers from SQL, which gives the same ranks. The set
// also tells a listing the score its page starts at (ZREVRANGE by position:
// ties sit together in either order, so the score at a position is the same).
#include "cluster/RedisPool.h"
#include "server/DbPool.h"
#include "server/RankIndex.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace cluster {

class RedisRankIndex : public qs::RankIndex {
 public:
  // `fills`: the pool the filling jobs run on (nullptr: fill only through fill()).
  RedisRankIndex(std::shared_ptr<RedisPool> redis, qs::DbPool* fills);

  int64_t rankOf(qs::DbConnection& db, const std::string& board, int64_t score) override;
  std::vector<int64_t> ranksOf(qs::DbConnection& db, const std::string& board,
                               const std::vector<int64_t>& scores) override;
  std::optional<int64_t> scoreAt(qs::DbConnection& db, const std::string& board, int64_t position) override;
  int64_t size(qs::DbConnection& db, const std::string& board) override;
  void updated(qs::DbConnection& db, const std::string& board, int64_t accountId, int64_t score, bool exact) override;
  void removed(qs::DbConnection& db, const std::string& board, int64_t accountId) override;

  // Fills the board's set from the records now; false when another process
  // is filling it, it is already there, or this fill lost its turn.
  bool fill(qs::DbConnection& db, const std::string& board);

  // Answers given from Redis and from SQL (for /metrics and the benchmark).
  uint64_t fromRedis() const { return fromRedis_; }
  uint64_t fromSql() const { return fromSql_; }

  static constexpr int kPage = 1000;  // records per fill step
  static constexpr int64_t kBuildingMs = 30000;

 private:
  // {size, count above scores[0], ...}, or nullopt when Redis cannot answer.
  std::optional<std::vector<int64_t>> ask(const std::string& board, const std::vector<int64_t>& scores);
  void write(const std::string& board, const char* script, std::vector<std::string> args);
  void dropStale();
  void markStale(const std::string& board);
  void scheduleFill(const std::string& board);
  bool fillPages(qs::DbConnection& db, const std::string& board, const std::string& token);

  std::shared_ptr<RedisPool> redis_;
  qs::DbPool* fills_;
  qs::SqlRankIndex sql_;
  std::mutex mutex_;
  std::set<std::string> stale_;                // boards whose set missed a write
  std::map<std::string, int64_t> nextFillNs_;  // no new fill job for the board before
  std::atomic<bool> anyStale_{false};
  std::atomic<uint64_t> fromRedis_{0}, fromSql_{0};
};

}  // namespace cluster
