/*
 * Ties connections to seats in rooms. Open creates a session, Message admits its traffic by rate,
 * size and format, and a hello must come before anything else. Without a seat, requests to create
 * or join can go to the matchmaker if one is set, otherwise to the local directory; with one,
 * messages go to Room::Handle. Closed ends the session but leaves the seat to the room's TTL, and
 * Resume picks it up with the session token. seatHolders_ records which connection holds each
 * token.
 */
#include "rooms/RoomService.h"

#include <algorithm>
#include <random>

namespace rooms {

using json = nlohmann::json;
using Type = ClientMessage::Type;

namespace {
// The engine is seeded once from two device draws, the second shifted into the upper 32 bits. Each
// token takes two 64-bit values as 16 hex digits each, which makes 34 characters with the prefix.
std::string RandomToken() {
  static std::random_device device;
  static std::mt19937_64 engine(device() ^ (uint64_t(device()) << 32));
  static const char* hex = "0123456789abcdef";
  std::string s = "s-";
  for (int i = 0; i < 2; ++i) {
    uint64_t v = engine();
    for (int k = 0; k < 16; ++k, v >>= 4) s += hex[v & 15];
  }
  return s;
}
}  // namespace

// directory_ is built from the member policy_, so policy_ must be declared ahead of it in the
// class.
RoomService::RoomService(RoomPolicy policy, ServiceLimits limits, Outbox& out, MatchSink* sink)
    : newSessionToken(RandomToken),
      policy_(policy),
      limits_(limits),
      out_(out),
      directory_(policy_, out, sink, limits.maxRooms) {}

void RoomService::Open(ConnId conn, const Identity& who, int64_t nowMs) {
  Session s;
  s.who = who;
  s.limiter = RateLimiter(limits_.messagesPerSecond, limits_.messageBurst);
  sessions_[conn] = std::move(s);
}

// Closed erases the session, so a caller must not touch its Session reference after this. The seat
// is only dropped and may still be resumed within its TTL.
void RoomService::Reject(ConnId conn, int code, const std::string& why, int64_t nowMs) {
  out_.Log("connection " + std::to_string(conn) + " closed " + std::to_string(code) + ": " + why);
  out_.Close(conn, code, why);
  Closed(conn, nowMs);
}

void RoomService::Refuse(ConnId conn, const ClientMessage& m, const std::string& code) {
  out_.Log("connection " + std::to_string(conn) + ": refused: " + code);
  out_.Send(conn, MakeFrame(ErrorMessage(m.req, code)));
}

void RoomService::Message(ConnId conn, std::string_view text, int64_t nowMs) {
  auto it = sessions_.find(conn);
  if (it == sessions_.end()) return;
  Session& s = it->second;
  // The rate comes first, so oversized and malformed messages use up tokens too.
  if (!s.limiter.Take(nowMs)) return Reject(conn, kClosePolicy, "over the message rate", nowMs);
  if (text.size() > kMaxMessageBytes) return Reject(conn, kCloseTooBig, "message too big", nowMs);
  ClientMessage m;
  std::string why;
  if (!ParseClientMessage(text, m, why)) return Reject(conn, kClosePolicy, "bad message: " + why, nowMs);
  if (m.type == Type::Hello) return Hello(conn, s, m, nowMs);
  if (!s.hello) return Refuse(conn, m, "helloFirst");
  if (s.room) {
    if (m.type == Type::Leave) {
      Room* room = s.room;
      // Unlike Closed, leaving gives up the seat for good; clearing s.room lets this connection
      // join another.
      s.room = nullptr;
      seatHolders_.erase(s.token);
      room->Leave(s.actor, nowMs);
      return;
    }
    if (m.type == Type::JoinRandom || m.type == Type::CreateRoom || m.type == Type::JoinRoom || m.type == Type::Resume)
      return Refuse(conn, m, "inRoom");
    return s.room->Handle(s.actor, m, nowMs);
  }
  switch (m.type) {
    case Type::JoinRandom: {
      if (matchmaker) return matchmaker->JoinRandom(conn, m.req, s.gameVersion);
      Room* room = directory_.FindOpen(s.gameVersion);
      if (!room) {
        out_.Send(conn, MakeFrame({{"t", "joinRandomFailed"}, {"req", m.req}, {"code", "noRoom"}}));
        return;
      }
      return Seat(conn, s, room, m.req, nowMs);
    }
    case Type::CreateRoom: {
      if (m.maxPlayers < 1 || m.maxPlayers > policy_.maxPlayers || m.playerTtlMs < 0)
        return Refuse(conn, m, "badOptions");
      // The here flag keeps the room on this server even with a matchmaker set.
      if (matchmaker && !m.here) return matchmaker->CreateRoom(conn, m.req, s.gameVersion, {m.maxPlayers, m.playerTtlMs});
      return CreateHere(conn, m.req, {m.maxPlayers, m.playerTtlMs}, nowMs);
    }
    case Type::JoinRoom: return JoinRoom(conn, s, m, nowMs);
    case Type::Resume: return Resume(conn, s, m, nowMs);
    case Type::Leave: return;
    default: return Refuse(conn, m, "notInRoom");
  }
}

// The version is checked before s.hello is set. An empty id marks a guest; an identity given to
// Open is kept, and the proposed name and avatar are then ignored.
void RoomService::Hello(ConnId conn, Session& s, const ClientMessage& m, int64_t nowMs) {
  if (s.hello) return Refuse(conn, m, "alreadyHello");
  if (m.version != kProtocolVersion) return Reject(conn, kCloseVersion, "protocol version " + std::to_string(m.version), nowMs);
  s.hello = true;
  s.gameVersion = m.gameVersion;
  if (s.who.id.empty()) {
    // A guest: the proposed avatar and name, bounded. Whatever id the device
    // claims, the id is the server's "ING$" and that avatar.
    s.who.avatar = (m.avatar >= 0 && m.avatar <= kMaxAvatar) ? m.avatar : 0;
    s.who.id = "ING$" + std::to_string(s.who.avatar);
    s.who.name = m.name.empty() ? "Guest" : m.name;
  }
  out_.Send(conn, MakeFrame({{"t", "connected"},
                             {"serverTime", nowMs},
                             {"you", {{"actor", 0}, {"id", s.who.id}, {"name", s.who.name}, {"player", s.who.account}}}}));
}

// Callers have checked that the room takes a player and that the connection has no seat. The token
// must exist before Join, which sends it in the snapshot.
void RoomService::Seat(ConnId conn, Session& s, Room* room, int req, int64_t nowMs) {
  s.token = newSessionToken();
  s.room = room;
  seatHolders_[s.token] = conn;
  s.actor = room->Join(conn, s.who, s.token, nowMs);
}

// Looks the connection up again, since it may have closed or taken a seat in the meantime; then
// nothing is sent.
void RoomService::CreateHere(ConnId conn, int req, RoomOptions options, int64_t nowMs) {
  auto it = sessions_.find(conn);
  if (it == sessions_.end() || it->second.room) return;
  Room* room = directory_.Create(it->second.gameVersion, options, nowMs);
  if (!room) {
    out_.Log("connection " + std::to_string(conn) + ": room refused: the server holds its maximum of rooms");
    out_.Send(conn, MakeFrame({{"t", "createRoomFailed"}, {"req", req}, {"code", "busy"}}));
    return;
  }
  Seat(conn, it->second, room, req, nowMs);
}

// The failed argument names the message type for a refusal. A room of another game version is
// reported as notFound, like a missing one.
void RoomService::JoinHere(ConnId conn, int req, const std::string& id, const char* failed, int64_t nowMs) {
  auto it = sessions_.find(conn);
  if (it == sessions_.end() || it->second.room) return;
  Room* room = directory_.Get(id);
  std::string code;
  if (!room || room->gameVersion() != it->second.gameVersion) code = "notFound";
  else if (room->matchStarted() || !room->open()) code = "closed";
  else if (room->playerCount() >= room->maxPlayers()) code = "full";
  if (!code.empty()) {
    out_.Log("connection " + std::to_string(conn) + ": join of " + id + " refused: " + code);
    out_.Send(conn, MakeFrame({{"t", failed}, {"req", req}, {"code", code}}));
    return;
  }
  Seat(conn, it->second, room, req, nowMs);
}

void RoomService::Answer(ConnId conn, const json& message) {
  auto it = sessions_.find(conn);
  if (it != sessions_.end() && !it->second.room) out_.Send(conn, MakeFrame(message));
}

void RoomService::JoinRoom(ConnId conn, Session& s, const ClientMessage& m, int64_t nowMs) {
  if (matchmaker && !m.seat.empty()) return matchmaker->TakeSeat(conn, m.req, m.room, m.seat);
  Room* room = directory_.Get(m.room);
  std::string code;
  if (!room || room->gameVersion() != s.gameVersion) code = "notFound";
  else if (room->matchStarted() || !room->open()) code = "closed";
  else if (room->playerCount() >= room->maxPlayers()) code = "full";
  if (!code.empty()) {
    out_.Log("connection " + std::to_string(conn) + ": join of " + m.room + " refused: " + code);
    out_.Send(conn, MakeFrame({{"t", "joinRoomFailed"}, {"req", m.req}, {"code", code}}));
    return;
  }
  Seat(conn, s, room, m.req, nowMs);
}

// The room hands the seat to this connection first; a refusal there leaves the old holder
// untouched.
void RoomService::Resume(ConnId conn, Session& s, const ClientMessage& m, int64_t nowMs) {
  Room* room = directory_.Get(m.room);
  int actor = room ? room->Resume(m.session, s.who.account, conn, nowMs) : 0;
  if (!actor) return Refuse(conn, m, "noSeat");
  // A connection that still holds the seat (its drop not noticed yet) lets go of it.
  if (auto old = seatHolders_.find(m.session); old != seatHolders_.end() && old->second != conn) {
    if (auto os = sessions_.find(old->second); os != sessions_.end()) {
      os->second.room = nullptr;
      out_.Close(old->second, kClosePolicy, "seat resumed elsewhere");
      // Erased directly rather than through Closed, which would drop the actor that was just
      // resumed.
      sessions_.erase(os);
    }
  }
  s.room = room;
  s.actor = actor;
  s.token = m.session;
  seatHolders_[s.token] = conn;
}

// The session is taken out first, so a second call for the same connection does nothing.
void RoomService::Closed(ConnId conn, int64_t nowMs) {
  auto it = sessions_.find(conn);
  if (it == sessions_.end()) return;
  Session s = std::move(it->second);
  sessions_.erase(it);
  if (!s.room) return;
  // The entry is removed only if it still names this connection. Resume works without it, since
  // the room matches the token itself.
  if (auto h = seatHolders_.find(s.token); h != seatHolders_.end() && h->second == conn) seatHolders_.erase(h);
  s.room->Drop(s.actor, nowMs);
}

}  // namespace rooms
