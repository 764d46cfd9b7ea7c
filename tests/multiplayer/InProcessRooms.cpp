/*
 * Runs a RoomService in the test's process, with one object as its outbox, its match sink and the
 * network to its clients. Frames for a game wait in that connection's inbox until Pump hands them
 * over, while frames for raw peers are parsed and kept at once for Received and Last. Pump also
 * sets the time that the other calls pass to the service, so the clock stands still between pumps.
 * Setting cut drops frames to and from games, but not those of peers.
 */
#include "InProcessRooms.h"

#include "engine/Scene.h"

namespace mptest {

InProcessRooms::InProcessRooms(rooms::RoomPolicy policy, rooms::ServiceLimits limits)
    : service(policy, limits, *this, this) {}

void InProcessRooms::Send(rooms::ConnId conn, rooms::Frame frame, int64_t) {
  if (auto g = games_.find(conn); g != games_.end()) {
    if (!cut) g->second.inbox.push_back(*frame);
    return;
  }
  peers_[conn].push_back(json::parse(*frame));
}

void InProcessRooms::Close(rooms::ConnId conn, int code, const std::string&) {
  closed[conn] = code;
  if (auto g = games_.find(conn); g != games_.end()) g->second.closeCode = code;
}

void InProcessRooms::Pump(int64_t nowMs) {
  now_ = nowMs;
  service.Tick(nowMs);
  // Callbacks may open or close games, so the loop walks a copy of the ids and looks each one up
  // again.
  std::vector<rooms::ConnId> ids;
  for (auto& [id, g] : games_) ids.push_back(id);
  for (rooms::ConnId id : ids) {
    auto it = games_.find(id);
    if (it == games_.end()) continue;
    if (!it->second.opened && !cut) {
      it->second.opened = true;
      if (it->second.events.onOpen) it->second.events.onOpen();
    }
    while (true) {
      it = games_.find(id);
      if (it == games_.end() || it->second.inbox.empty()) break;
      std::string text = std::move(it->second.inbox.front());
      it->second.inbox.pop_front();
      // Copied because the callback may call CloseGame, which erases the Game that holds it.
      auto onMessage = it->second.events.onMessage;
      if (onMessage) onMessage(text);
    }
    it = games_.find(id);
    if (it != games_.end() && it->second.closeCode >= 0) {
      auto onClose = it->second.events.onClose;
      int code = it->second.closeCode;
      // Erased before onClose runs, so the callback can open a new connection, and a CloseGame for
      // the old id does nothing.
      games_.erase(it);
      if (game_ == id) game_ = 0;
      if (onClose) onClose(code, "closed by the server");
    }
  }
}

rooms::ConnId InProcessRooms::OpenGame(RoomTransport::Events events) {
  rooms::ConnId id = ++next_;
  games_[id].events = std::move(events);
  game_ = id;
  if (cut) {
    // Any code from 0 up counts as closed, so a Pump while still cut calls onClose without onOpen.
    games_[id].closeCode = 0;  // the connection cannot be made
    return id;
  }
  service.Open(id, {}, now_);
  return id;
}

void InProcessRooms::FromGame(rooms::ConnId conn, const std::string& text) {
  if (!cut && games_.count(conn)) service.Message(conn, text, now_);
}

void InProcessRooms::CloseGame(rooms::ConnId conn) {
  if (!games_.erase(conn)) return;
  service.Closed(conn, now_);
  if (game_ == conn) game_ = 0;
}

void InProcessRooms::DropGame() {
  auto it = games_.find(game_);
  if (it == games_.end()) return;
  service.Closed(game_, now_);
  // Frames still queued are lost, and the next Pump reports 1006, WebSocket's code for a
  // connection that ended without a close frame.
  it->second.inbox.clear();
  it->second.closeCode = 1006;
}

rooms::ConnId InProcessRooms::Peer(const std::string& name, int avatar, const std::string& version) {
  rooms::ConnId id = ++next_;
  peers_[id];
  service.Open(id, {}, now_);
  FromPeer(id, {{"t", "hello"}, {"v", 1}, {"gameVersion", version}, {"name", name}, {"avatar", avatar}});
  return id;
}

void InProcessRooms::FromPeer(rooms::ConnId peer, const json& message) { service.Message(peer, message.dump(), now_); }

std::vector<json> InProcessRooms::Received(rooms::ConnId peer, const std::string& type) const {
  std::vector<json> out;
  if (auto it = peers_.find(peer); it != peers_.end())
    for (const auto& m : it->second)
      if (m.value("t", "") == type) out.push_back(m);
  return out;
}

json InProcessRooms::Last(rooms::ConnId peer, const std::string& type) const {
  auto all = Received(peer, type);
  return all.empty() ? json() : all.back();
}

void RoomsPump::Update() { rooms_.Pump(int64_t(scene()->clock().realtimeSinceStartup() * 1000)); }

}  // namespace mptest
