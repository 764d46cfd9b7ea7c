/*
 * Keeps leaderboard records, achievements and the joining of a guest's records into another
 * account. Reported scores are cut to what the server can back up from uploaded levels or counted
 * matches, then passed to the board. Achievements tied to match counters are checked against
 * MatchStats, while the others are taken on the client's word. The methods open no transaction
 * themselves, so a caller that needs several writes to hold together wraps the call in one.
 */
#include "server/GameServices.h"

#include "server/GameServicesCatalog.h"
#include "server/protocol/ApiError.h"

#include <algorithm>

namespace qs {
namespace {

using nlohmann::json;

// The level counters of the account's "Levels" record: the next level of each
// stage, so counter − 1 levels of it are done. Nullopt without a usable record.
std::optional<int64_t> uploadedLevels(DbConnection& db, int64_t accountId) {
  const DbRows rows = db.query("select value from user_data where account_id = $1 and key = 'Levels'", {accountId});
  if (rows.empty()) return std::nullopt;
  // Parsing does not throw: malformed text gives a value that is no object and is treated like a
  // missing record.
  const json doc = json::parse(rows.front().str(0), nullptr, false);
  if (!doc.is_object() || !doc.contains("levels") || !doc["levels"].is_array()) return std::nullopt;
  int64_t done = 0;
  // Counters of 21, 1 and 0 add 20, 0 and 0. The clamp keeps a single stage between 0 and 100, and
  // entries that are not integers are skipped.
  for (const json& v : doc["levels"])
    if (v.is_number_integer()) done += std::clamp<int64_t>(v.get<int64_t>() - 1, 0, 100);
  return done;
}

}  // namespace

GameServices::GameServices(std::unique_ptr<RankIndex> ranks, std::unique_ptr<FriendsSource> friends)
    : friends_(std::move(friends)), boards_(std::move(ranks)) {}

// One instance serves the whole process. It is built on the first call and lives until exit, so
// routes can keep references to it.
GameServices& GameServices::shared() {
  static GameServices services(std::make_unique<SqlRankIndex>(), std::make_unique<SocialFriends>());
  return services;
}

// Without a usable "Levels" record the solo limit is the catalogue's total; with one it is the
// smaller of the two. For the wins board the limit is the server's own count of won matches.
int64_t GameServices::cap(DbConnection& db, const std::string& board, int64_t accountId) {
  const BoardInfo* info = GameServicesCatalog::board(board);
  if (!info) throw ApiError(404, "unknown_leaderboard", "no such leaderboard");
  if (info->kind == BoardInfo::Kind::MultiplayerWins) return MatchStats::of(db, accountId).won;
  int64_t most = GameServicesCatalog::kLevels;
  if (auto uploaded = uploadedLevels(db, accountId)) most = std::min(most, *uploaded);
  return most;
}

// The cap applies before the submit. With a report of 50 and 30 levels uploaded, 30 is accepted;
// if submit returns an older best of 40, the answer has score 40, the rank for 40 and accepted 30.
json GameServices::report(DbConnection& db, const std::string& board, int64_t accountId, int64_t score,
                          int64_t nowMs) {
  const int64_t accepted = std::min(score, cap(db, board, accountId));
  const int64_t best = boards_.submit(db, board, accountId, accepted, nowMs);
  return {{"score", best}, {"rank", boards_.rankOf(db, board, best)}, {"accepted", accepted}};
}

// Walks the catalogue rather than the stored rows, so the answer also lists achievements still
// open, in catalogue order.
json GameServices::achievements(DbConnection& db, int64_t accountId) {
  json out = json::array();
  const DbRows rows = db.query("select achievement_id from achievement where account_id = $1", {accountId});
  for (const AchievementInfo& a : GameServicesCatalog::achievements()) {
    const bool done = std::any_of(rows.begin(), rows.end(), [&](const DbRow& r) { return r.str(0) == a.id; });
    out.push_back({{"id", a.id}, {"completed", done}});
  }
  return out;
}

// An entry without an earned rule passes unchecked. Completing one twice keeps the first unlock
// time, because the insert does nothing on conflict.
bool GameServices::complete(DbConnection& db, int64_t accountId, const std::string& id, int64_t nowMs) {
  const AchievementInfo* info = GameServicesCatalog::achievement(id);
  if (!info) throw ApiError(404, "unknown_achievement", "no such achievement");
  if (info->earned && !info->earned(MatchStats::of(db, accountId)))
    throw ApiError(422, "not_earned", "the server's match results do not earn this achievement");
  db.query(
      "insert into achievement (account_id, achievement_id, unlocked_at) values ($1, $2, $3) "
      "on conflict (account_id, achievement_id) do nothing",
      {accountId, id, nowMs});
  return true;
}

// Entries without an earned rule are skipped, since match counters say nothing about them.
void GameServices::unlockEarned(DbConnection& db, int64_t accountId, const MatchCounters& c, int64_t nowMs) {
  for (const AchievementInfo& a : GameServicesCatalog::achievements())
    if (a.earned && a.earned(c))
      db.query(
          "insert into achievement (account_id, achievement_id, unlocked_at) values ($1, $2, $3) "
          "on conflict (account_id, achievement_id) do nothing",
          {accountId, a.id, nowMs});
}

// The guest's rows are read before they are deleted, so the steps must stay in this order and
// belong in one transaction. The result counts the records handled: one board score, two
// achievements and match counters give 4, even if the account already had one of those
// achievements.
int64_t GameServices::claim(DbConnection& db, int64_t guest, int64_t account, int64_t nowMs) {
  // Joining an account with itself would delete its own records below.
  if (guest == account) return 0;
  int64_t moved = 0;
  for (const BoardInfo& b : GameServicesCatalog::boards()) {
    if (auto s = boards_.score(db, b.id, guest)) {
      boards_.submit(db, b.id, account, *s, nowMs);
      ++moved;
    }
  }
  boards_.removeAll(db, guest);
  for (const DbRow& r : db.query("select achievement_id, unlocked_at from achievement where account_id = $1", {guest})) {
    db.query(
        "insert into achievement (account_id, achievement_id, unlocked_at) values ($1, $2, $3) "
        "on conflict (account_id, achievement_id) do nothing",
        {account, r.str(0), r.i64(1)});
    ++moved;
  }
  db.query("delete from achievement where account_id = $1", {guest});
  const MatchCounters c = MatchStats::of(db, guest);
  // The counters are added to the account before the guest's row goes, so a second claim finds
  // nothing to add twice.
  if (c.played > 0) {
    MatchStats::add(db, account, c);
    db.query("delete from mp_stats where account_id = $1", {guest});
    ++moved;
  }
  // The wins board follows the joined counters.
  const int64_t won = MatchStats::of(db, account).won;
  if (won > 0) boards_.submit(db, GameServicesCatalog::kWinsBoard, account, won, nowMs);
  return moved;
}

}  // namespace qs
