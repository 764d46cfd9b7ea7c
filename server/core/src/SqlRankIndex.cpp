/*
 * Computes leaderboard ranks and sizes by counting rows at each call, with no state of its own.
 */
#include "server/RankIndex.h"

namespace qs {

// Ties share a rank: with 100, 90, 90 and 80, a 90 ranks 2 and the 80 ranks 4.
int64_t SqlRankIndex::rankOf(DbConnection& db, const std::string& board, int64_t score) {
  return db.query("select count(*) from leaderboard_record where board_id = $1 and score > $2", {board, score})
             .front()
             .i64(0) +
         1;
}

int64_t SqlRankIndex::size(DbConnection& db, const std::string& board) {
  return db.query("select count(*) from leaderboard_record where board_id = $1", {board}).front().i64(0);
}

}  // namespace qs
