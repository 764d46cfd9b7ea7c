#pragma once
// One room: its seats, networked objects, master, open flag, the 20 Hz coalesced
// patch, and the match rules the server enforces on what devices claim.
//
// Times are server milliseconds passed in by the caller, so tests drive a room
// with a fake clock. Frames go to the Outbox at once (membership, calls, errors)
// or on the tick (one patch of everything that changed, shared by all members).
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "rooms/Identity.h"
#include "rooms/MatchResult.h"
#include "rooms/Outbox.h"
#include "rooms/Protocol.h"
#include "rooms/RoomPolicy.h"

namespace rooms {

struct RoomOptions {
  int maxPlayers = 4;
  int64_t playerTtlMs = 60000;
};

class Room {
 public:
  Room(std::string id, std::string gameVersion, RoomOptions options, const RoomPolicy& policy, Outbox& out,
       MatchSink* sink, int64_t nowMs, int64_t phaseMs);

  const std::string& id() const { return id_; }
  const std::string& gameVersion() const { return gameVersion_; }
  bool open() const { return open_; }
  int master() const { return master_; }
  int maxPlayers() const { return options_.maxPlayers; }
  // Seated players, the dropped ones within their time-to-live included.
  int playerCount() const { return int(members_.size()); }
  bool matchStarted() const { return match_.has_value(); }
  bool matchEnded() const { return match_ && match_->ended; }
  // A random join may land here.
  bool Joinable() const { return open_ && !match_ && playerCount() < options_.maxPlayers; }
  // Nobody is seated any more: the directory forgets the room.
  bool Finished() const { return members_.empty(); }
  int64_t nextTickMs() const { return nextTickMs_; }
  int ranks() const { return ranks_; }

  // Seats a connection and returns its actor number; the joiner gets a `joined`
  // snapshot, the others `playerJoined`. The caller has checked Joinable().
  int Join(ConnId conn, const Identity& who, const std::string& session, int64_t nowMs);
  // Gives a dropped seat back to the session that held it (same actor, same
  // objects) with a fresh snapshot. 0 when the session holds no seat here or
  // belongs to another account.
  int Resume(const std::string& session, int64_t account, ConnId conn, int64_t nowMs);
  // The player left for good: their objects go at once.
  void Leave(int actor, int64_t nowMs);
  // The transport dropped: the seat and objects stay for the time-to-live.
  void Drop(int actor, int64_t nowMs);
  // A message from a seated player.
  void Handle(int actor, const ClientMessage& m, int64_t nowMs);
  // Runs the timers due by nowMs and sends this tick's patch, if anything changed.
  void Tick(int64_t nowMs);

  // For tests and the metrics.
  std::optional<ViewState> View(int view) const;
  int Solved(int actor) const;

 private:
  struct Member {
    int actor = 0;
    Identity who;
    ConnId conn = 0;
    bool active = true;
    int64_t droppedMs = 0;
    std::string session;
    int64_t lastSolveMs = 0;
  };
  struct NetView {
    int view = 0;
    int owner = 0;
    std::string prefab;
    ViewState state;
    unsigned dirty = 0;
  };
  struct Match {
    std::string id;
    std::vector<int> levels;
    int64_t startedMs = 0;
    bool ended = false;
    std::map<int, MatchPlayer> players;  // everyone seated at the start
    std::optional<bool> botClaim;        // the lone device's own verdict of its bot match
  };

  Member* Find(int actor);
  const Member* Find(int actor) const;
  void SendTo(const Member& m, const nlohmann::json& message);
  void SendTo(const Member& m, const Frame& frame);
  void Broadcast(const nlohmann::json& message, int except = 0);
  void Refuse(const Member& m, int req, const std::string& code, const std::string& why);
  nlohmann::json Snapshot(const Member& m) const;
  nlohmann::json PlayerJson(const Member& m) const;

  void SetOpen(Member& m, const ClientMessage& msg);
  void Instantiate(Member& m, const ClientMessage& msg);
  void WriteState(Member& m, const ClientMessage& msg, int64_t nowMs);
  void Rpc(Member& m, const ClientMessage& msg, int64_t nowMs);
  void BotMatch(Member& m, const ClientMessage& msg);
  void BotResult(Member& m, const ClientMessage& msg, int64_t nowMs);
  void StartMatch(std::vector<int> levels, int64_t nowMs);
  void EndMatch(int64_t nowMs);
  void CheckMatchEnd(int64_t nowMs);
  int PlayerObjects() const;

  void Remove(int actor, int64_t nowMs);
  void ElectMaster();
  void CloseRoom();
  void SendPatch(int64_t tickMs);

  std::string id_, gameVersion_;
  RoomOptions options_;
  const RoomPolicy& policy_;
  Outbox& out_;
  MatchSink* sink_;
  bool open_ = true;
  int master_ = 0;
  int nextActor_ = 1;
  std::vector<Member> members_;  // by actor number
  std::map<int, NetView> views_;
  std::map<int, int> viewCounter_;  // per actor
  int ranks_ = 4;
  bool ranksDirty_ = false;
  bool botMatch_ = false;
  int bots_ = 0;
  std::optional<Match> match_;
  int matchCount_ = 0;
  int64_t tick_ = 0;
  int64_t nextTickMs_ = 0;
};

}  // namespace rooms
