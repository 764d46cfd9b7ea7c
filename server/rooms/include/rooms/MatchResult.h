#pragma once
// The server's own outcome of one match, handed to the storage and wallet side
// once, when the match ends.
#include <cstdint>
#include <string>
#include <vector>

namespace rooms {

struct MatchPlayer {
  int actor = 0;
  int64_t account = 0;
  std::string id, name;
  int solved = 0;     // counted by the server
  bool winner = false;
  int coins = 0;      // 2 per solved level for a winner
  std::string opId;   // wallet operation id "<match>:<actor>", so a retry pays once
};

struct MatchResult {
  std::string match, room;
  std::vector<int> levels;
  bool botMatch = false;
  int bots = 0;
  int64_t startedMs = 0, endedMs = 0;
  std::vector<MatchPlayer> players;  // ranking order: most solved first
};

// Receives each finished match once (records, statistics, payout).
class MatchSink {
 public:
  virtual ~MatchSink() = default;
  virtual void MatchEnded(const MatchResult& result) = 0;
};

}  // namespace rooms
