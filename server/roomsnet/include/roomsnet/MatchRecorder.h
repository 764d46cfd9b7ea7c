#pragma once
// Writes a finished match into the database once: the match, each account's
// line of it, the account's counters (played, won, streak), the wins board
// raised to the counted wins and the multiplayer achievements those counters
// earn. A match already recorded (a retried job) changes nothing.
#include "rooms/MatchResult.h"
#include "server/DbConnection.h"

namespace qs {

class MatchRecorder {
 public:
  // In its own transaction. False when the match was recorded before.
  static bool record(DbConnection& db, const rooms::MatchResult& result, int64_t nowMs);
};

}  // namespace qs
