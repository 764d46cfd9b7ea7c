/*
 * Turns a batch of scores into ranks on one board, one rankOf call per score, in input order.
 */
#include "server/RankIndex.h"

namespace qs {

std::vector<int64_t> RankIndex::ranksOf(DbConnection& db, const std::string& board,
                                        const std::vector<int64_t>& scores) {
  std::vector<int64_t> out;
  out.reserve(scores.size());
  for (int64_t s : scores) out.push_back(rankOf(db, board, s));
  return out;
}

}  // namespace qs
