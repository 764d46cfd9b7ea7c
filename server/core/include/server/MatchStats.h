#pragma once
// The server-counted multiplayer figures of an account (table mp_stats),
// written only when the room service records a finished match.
#include "server/DbConnection.h"

namespace qs {

struct MatchCounters {
  int64_t played = 0, won = 0;
  int64_t streak = 0;      // wins in a row with at least 5 solved, now
  int64_t bestStreak = 0;  // the longest such run
};

class MatchStats {
 public:
  static MatchCounters of(DbConnection& db, int64_t accountId);
  // One match of the account: played +1; a win +1; a win with at least 5
  // solved extends the streak, anything else ends it. Inside the caller's
  // transaction; returns the counters after.
  static MatchCounters count(DbConnection& db, int64_t accountId, bool won, int solved);
  // Adds `c` to the account's counters (a guest's counters joining the
  // account it logged in to).
  static void add(DbConnection& db, int64_t accountId, const MatchCounters& c);
};

}  // namespace qs
