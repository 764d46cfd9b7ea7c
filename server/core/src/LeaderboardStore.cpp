/*
 * Keeps one record per board and account and returns pages of them in board order: higher score
 * first, then the earlier time, then the lower account id. Writes that change a score also tell
 * ranks_, on the same connection. Reads take the rows from SQL and their ranks from ranks_, so a
 * rank is always the one on the whole board.
 */
#include "server/LeaderboardStore.h"

#include <algorithm>

namespace qs {
namespace {

// entryOf reads these columns by position, so both must change together. The left join keeps
// accounts without a 'social' identity; their subject becomes an empty string, which toJson leaves
// out.
constexpr const char* kSelect =
    "select r.account_id, r.score, a.display_name, a.avatar, coalesce(i.subject, '') "
    "from leaderboard_record r join account a on a.id = r.account_id "
    "left join identity i on i.account_id = r.account_id and i.provider = 'social' ";
// The account id makes the order total, so consecutive pages neither repeat nor skip records tied
// in score and time. around counts ties by the same rule and has to match.
constexpr const char* kOrder = " order by r.score desc, r.updated_at, r.account_id";

BoardEntry entryOf(const DbRow& r) {
  BoardEntry e;
  e.accountId = r.i64(0);
  e.score = r.i64(1);
  e.name = r.str(2);
  e.avatar = r.i64(3);
  e.socialId = r.str(4);
  return e;
}

}  // namespace

// The id goes out as a string because a JavaScript number cannot hold every 64-bit integer
// exactly. rank is filled in by LeaderboardStore::rank, not by entryOf.
nlohmann::json BoardEntry::toJson(int64_t me) const {
  nlohmann::json j = {{"playerId", std::to_string(accountId)}, {"rank", rank}, {"score", score},
                      {"name", name}, {"avatar", avatar}, {"me", accountId == me}};
  if (!socialId.empty()) j["socialId"] = socialId;
  return j;
}

std::optional<int64_t> LeaderboardStore::score(DbConnection& db, const std::string& board, int64_t accountId) {
  const DbRows rows = db.query("select score from leaderboard_record where board_id = $1 and account_id = $2",
                               {board, accountId});
  if (rows.empty()) return std::nullopt;
  return rows.front().i64(0);
}

// A higher score moves the record's time too: among equal scores the one
// reached first stays ahead.
int64_t LeaderboardStore::submit(DbConnection& db, const std::string& board, int64_t accountId, int64_t score,
                                 int64_t nowMs) {
  const DbRows rows = db.query(
      "insert into leaderboard_record (board_id, account_id, score, updated_at) values ($1, $2, $3, $4) "
      "on conflict (board_id, account_id) do update set score = excluded.score, updated_at = excluded.updated_at "
      "where excluded.score > leaderboard_record.score returning score",
      {board, accountId, score, nowMs});
  // No returned row means the stored score was at least as high and stayed: with 50 stored,
  // submitting 40 returns 50 and ranks_ is not told.
  if (rows.empty()) return *this->score(db, board, accountId);
  ranks_->updated(db, board, accountId, rows.front().i64(0));
  return rows.front().i64(0);
}

// Unlike submit, this also lowers a score. An existing record keeps its updated_at, so nowMs
// counts only when the record is new.
void LeaderboardStore::set(DbConnection& db, const std::string& board, int64_t accountId, int64_t score,
                           int64_t nowMs) {
  db.query(
      "insert into leaderboard_record (board_id, account_id, score, updated_at) values ($1, $2, $3, $4) "
      "on conflict (board_id, account_id) do update set score = excluded.score",
      {board, accountId, score, nowMs});
  ranks_->updated(db, board, accountId, score, true);
}

// The delete returns the boards the account was on, so that ranks_ hears of each one.
void LeaderboardStore::removeAll(DbConnection& db, int64_t accountId) {
  for (const DbRow& r :
       db.query("delete from leaderboard_record where account_id = $1 returning board_id", {accountId}))
    ranks_->removed(db, r.str(0), accountId);
}

// When the index knows the score at `offset`, the page starts at that score
// and skips only the records tied with it that come first.
std::vector<BoardEntry> LeaderboardStore::page(DbConnection& db, const std::string& board, int64_t offset, int limit) {
  std::string where = "where r.board_id = $1";
  DbParams params{board, int64_t{limit}, offset};
  // For scores 90, 80, 80, 80, 70 and offset 2 the score there is 80, whose rank is 2. The query
  // then starts at the first 80 and skips 2 - (2 - 1) = 1 record, landing on the second 80.
  // Without an answer from ranks_ the plain offset is used over the whole board.
  if (std::optional<int64_t> first = ranks_->scoreAt(db, board, offset)) {
    where += " and r.score <= $4";
    params[2] = std::max<int64_t>(0, offset - (ranks_->rankOf(db, board, *first) - 1));
    params.emplace_back(*first);
  }
  std::vector<BoardEntry> out;
  for (const DbRow& r : db.query(std::string(kSelect) + where + kOrder + " limit $2 offset $3", params))
    out.push_back(entryOf(r));
  rank(db, board, out);
  return out;
}

// Entries in board order share a rank while their scores are equal.
void LeaderboardStore::rank(DbConnection& db, const std::string& board, std::vector<BoardEntry>& rows) {
  // Each distinct score is looked up once: entries with 90, 80, 80 ask for 90 and 80, and both 80s
  // take the second rank. This relies on ranksOf answering in the order asked.
  std::vector<int64_t> scores;
  for (const BoardEntry& e : rows)
    if (std::find(scores.begin(), scores.end(), e.score) == scores.end()) scores.push_back(e.score);
  if (scores.empty()) return;
  const std::vector<int64_t> ranks = ranks_->ranksOf(db, board, scores);
  for (BoardEntry& e : rows) e.rank = ranks[std::find(scores.begin(), scores.end(), e.score) - scores.begin()];
}

std::vector<BoardEntry> LeaderboardStore::top(DbConnection& db, const std::string& board, int limit) {
  return page(db, board, 0, limit);
}

std::vector<BoardEntry> LeaderboardStore::around(DbConnection& db, const std::string& board, int64_t accountId,
                                                 int limit) {
  const DbRows mine = db.query(
      "select score, updated_at from leaderboard_record where board_id = $1 and account_id = $2", {board, accountId});
  // A player without a record on this board gets the top of it instead.
  if (mine.empty()) return top(db, board, limit);
  const int64_t score = mine.front().i64(0), at = mine.front().i64(1);
  // The records above the player's score, then those tied with it that came first.
  const int64_t before = rankOf(db, board, score) - 1 +
                         db.query(
                               "select count(*) from leaderboard_record where board_id = $1 and score = $2 and "
                               "(updated_at < $3 or (updated_at = $3 and account_id < $4))",
                               {board, score, at, accountId})
                             .front()
                             .i64(0);
  const int64_t total = size(db, board);
  // Centres the page on the player, then shifts it back at the end of the board. With 10 records
  // before the player, limit 5 and 12 in total, 10 - 2 = 8 becomes 7, so the page still holds
  // five. A board smaller than the limit gives a negative difference, which the outer max turns
  // into 0.
  int64_t offset = std::max<int64_t>(0, before - limit / 2);
  offset = std::max<int64_t>(0, std::min(offset, total - limit));
  return page(db, board, offset, limit);
}

std::vector<BoardEntry> LeaderboardStore::among(DbConnection& db, const std::string& board,
                                                std::vector<int64_t> accounts, int limit) {
  std::vector<BoardEntry> out;
  // An empty list has to stop here, since "in ()" is not valid SQL in PostgreSQL.
  if (accounts.empty()) return out;
  std::string sql = std::string(kSelect) + "where r.board_id = $1 and r.account_id in (";
  DbParams params{board};
  // $1 is the board, so two accounts take $2 and $3 and the limit becomes $4.
  for (size_t i = 0; i < accounts.size(); ++i) {
    sql += (i ? ", $" : "$") + std::to_string(i + 2);
    params.emplace_back(accounts[i]);
  }
  sql += std::string(")") + kOrder + " limit $" + std::to_string(accounts.size() + 2);
  params.emplace_back(int64_t{limit});
  for (const DbRow& r : db.query(sql, params)) out.push_back(entryOf(r));
  rank(db, board, out);
  return out;
}

}  // namespace qs
