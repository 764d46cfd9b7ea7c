/*
 * Stores a match result in one transaction, steered by which inserts take effect. The match row is
 * the gate: if it conflicts, the rest is skipped. For an account line that is new, the counters
 * are raised first, and the values they return then feed the wins board and the achievements.
 */
#include "roomsnet/MatchRecorder.h"

#include <nlohmann/json.hpp>

#include "server/DbTransaction.h"
#include "server/GameServices.h"
#include "server/GameServicesCatalog.h"
#include "server/MatchStats.h"

namespace qs {

bool MatchRecorder::record(DbConnection& db, const rooms::MatchResult& r, int64_t nowMs) {
  DbTransaction tx(db, true);
  const DbRows fresh = db.query(
      "insert into match_result (id, room, started_at, ended_at, levels, bot_match, bots) "
      "values ($1, $2, $3, $4, $5, $6, $7) on conflict (id) do nothing returning 1",
      {r.match, r.room, r.startedMs, r.endedMs, nlohmann::json(r.levels).dump(), int64_t{r.botMatch ? 1 : 0},
       int64_t{r.bots}});
  // A conflicting insert returns no row, so a retried match leaves here before any counter is
  // touched.
  if (fresh.empty()) return false;
  GameServices& gs = GameServices::shared();
  for (const rooms::MatchPlayer& p : r.players) {
    // Players without an account have no counters to raise.
    if (p.account <= 0) continue;
    // One line per account: the same account on two devices counts once.
    const DbRows line = db.query(
        "insert into match_player (match_id, account_id, actor, solved, winner, coins) values ($1, $2, $3, $4, $5, $6) "
        "on conflict (match_id, account_id) do nothing returning 1",
        {r.match, p.account, int64_t{p.actor}, int64_t{p.solved}, int64_t{p.winner ? 1 : 0}, int64_t{p.coins}});
    if (line.empty()) continue;
    const MatchCounters c = MatchStats::count(db, p.account, p.winner, p.solved);
    if (p.winner) gs.boards().submit(db, GameServicesCatalog::kWinsBoard, p.account, c.won, nowMs);
    gs.unlockEarned(db, p.account, c, nowMs);
  }
  tx.commit();
  return true;
}

}  // namespace qs
