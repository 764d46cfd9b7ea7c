#pragma once
// The room service behind one WebSocket endpoint, without the sockets: the
// transport reports opened connections (with the account identity its token
// proved), text messages and closes; the service answers through the Outbox.
//
// A connection says hello (protocol version, game version, a guest's proposed
// name and avatar), then joins a random room, creates one, joins one by id, or
// resumes a dropped seat; while seated its messages go to its room.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "rooms/Identity.h"
#include "rooms/Matchmaker.h"
#include "rooms/RateLimiter.h"
#include "rooms/RoomDirectory.h"

namespace rooms {

struct ServiceLimits {
  int maxRooms = 100000;
  double messagesPerSecond = 30;
  double messageBurst = 60;
};

class RoomService {
 public:
  RoomService(RoomPolicy policy, ServiceLimits limits, Outbox& out, MatchSink* sink);

  // `who` holds what the token proved: the account, and for a social player its
  // id and name. A guest's id and name come from its hello.
  void Open(ConnId conn, const Identity& who, int64_t nowMs);
  void Message(ConnId conn, std::string_view text, int64_t nowMs);
  // The transport closed or lost the connection: a seat is held for its room's
  // time-to-live, for a `resume`.
  void Closed(ConnId conn, int64_t nowMs);
  void Tick(int64_t nowMs) { directory_.Tick(nowMs); }
  int64_t NextTickMs() const { return directory_.NextTickMs(); }

  const RoomDirectory& directory() const { return directory_; }
  RoomDirectory& directory() { return directory_; }
  // Several servers: who decides random joins and new rooms (null: this one).
  Matchmaker* matchmaker = nullptr;
  // A matchmaker's answers. JoinHere seats a connection in a room of this
  // server (its seat was reserved), CreateHere makes it a room here; both
  // answer `failed` ("joinRandomFailed", "joinRoomFailed", "createRoomFailed")
  // with a code when that no longer works. Answer sends a frame to a
  // connection that is still waiting outside a room.
  void JoinHere(ConnId conn, int req, const std::string& room, const char* failed, int64_t nowMs);
  void CreateHere(ConnId conn, int req, RoomOptions options, int64_t nowMs);
  void Answer(ConnId conn, const nlohmann::json& message);
  size_t connections() const { return sessions_.size(); }
  // Random session tokens; tests may replace the source.
  std::function<std::string()> newSessionToken;

 private:
  struct Session {
    Identity who;
    bool hello = false;
    std::string gameVersion;
    Room* room = nullptr;
    int actor = 0;
    std::string token;
    RateLimiter limiter;
  };
  void Hello(ConnId conn, Session& s, const ClientMessage& m, int64_t nowMs);
  void Seat(ConnId conn, Session& s, Room* room, int req, int64_t nowMs);
  void JoinRoom(ConnId conn, Session& s, const ClientMessage& m, int64_t nowMs);
  void Resume(ConnId conn, Session& s, const ClientMessage& m, int64_t nowMs);
  void Refuse(ConnId conn, const ClientMessage& m, const std::string& code);
  void Reject(ConnId conn, int code, const std::string& why, int64_t nowMs);

  RoomPolicy policy_;
  ServiceLimits limits_;
  Outbox& out_;
  RoomDirectory directory_;
  std::unordered_map<ConnId, Session> sessions_;
  std::unordered_map<std::string, ConnId> seatHolders_;  // session token → its connection
};

}  // namespace rooms
