/*
 * Keeps match totals and streaks per account in mp_stats: count records one finished match, and
 * add merges a whole set of counters into the row.
 */
#include "server/MatchStats.h"

#include <algorithm>

namespace qs {

MatchCounters MatchStats::of(DbConnection& db, int64_t accountId) {
  const DbRows rows =
      db.query("select played, won, streak, best_streak from mp_stats where account_id = $1", {accountId});
  if (rows.empty()) return {};
  const DbRow& r = rows.front();
  return {r.i64(0), r.i64(1), r.i64(2), r.i64(3)};
}

// One statement, so two matches of one account ending together on PostgreSQL
// both count (the row lock orders them).
MatchCounters MatchStats::count(DbConnection& db, int64_t accountId, bool won, int solved) {
  // A win extends the streak only with five or more solved. A win with four still adds to won but
  // sets the streak back to 0, just as a loss does.
  const int64_t win = won ? 1 : 0, extends = won && solved >= 5 ? 1 : 0;
  // The update reads the old row throughout: with streak 3 and best 3, an extending win gives 4
  // and 4. For a first match the insert starts both at $3, so at 1 or 0.
  const DbRows rows = db.query(
      "insert into mp_stats (account_id, played, won, streak, best_streak) values ($1, 1, $2, $3, $3) "
      "on conflict (account_id) do update set played = mp_stats.played + 1, won = mp_stats.won + $2, "
      "streak = case when $3 = 1 then mp_stats.streak + 1 else 0 end, "
      "best_streak = case when $3 = 1 and mp_stats.streak + 1 > mp_stats.best_streak "
      "then mp_stats.streak + 1 else mp_stats.best_streak end "
      "returning played, won, streak, best_streak",
      {accountId, win, extends});
  const DbRow& r = rows.front();
  return {r.i64(0), r.i64(1), r.i64(2), r.i64(3)};
}

// Sums played and won and keeps the longer best streak; the current streak stays the account's
// own. The upsert stores finished totals, so it replaces instead of adding.
void MatchStats::add(DbConnection& db, int64_t accountId, const MatchCounters& add) {
  MatchCounters c = of(db, accountId);
  c.played += add.played;
  c.won += add.won;
  c.bestStreak = std::max(c.bestStreak, add.bestStreak);
  db.query(
      "insert into mp_stats (account_id, played, won, streak, best_streak) values ($1, $2, $3, $4, $5) "
      "on conflict (account_id) do update set played = excluded.played, won = excluded.won, "
      "streak = excluded.streak, best_streak = excluded.best_streak",
      {accountId, c.played, c.won, c.streak, c.bestStreak});
}

}  // namespace qs
