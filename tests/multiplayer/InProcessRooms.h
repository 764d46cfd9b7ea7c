#pragma once
// The room service's rules in the test's own process, behind the game's room
// transport: frames reach the game on the frame after they were sent, as over
// a socket. Raw peers speak the protocol directly and keep what they receive.
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Component.h"
#include "rooms/RoomService.h"
#include "services/RoomTransport.h"

namespace mptest {

using nlohmann::json;

class InProcessRooms : public rooms::Outbox, public rooms::MatchSink {
 public:
  explicit InProcessRooms(rooms::RoomPolicy policy = {}, rooms::ServiceLimits limits = {});

  // Outbox and MatchSink.
  void Send(rooms::ConnId conn, rooms::Frame frame, int64_t tickMs) override;
  void Close(rooms::ConnId conn, int code, const std::string& reason) override;
  void Log(const std::string& line) override { log.push_back(line); }
  void MatchEnded(const rooms::MatchResult& r) override { results.push_back(r); }

  // Runs once a frame: the service's tick, then delivery to the game.
  void Pump(int64_t nowMs);
  int64_t now() const { return now_; }

  // The game's side.
  rooms::ConnId OpenGame(RoomTransport::Events events);
  void FromGame(rooms::ConnId conn, const std::string& text);
  void CloseGame(rooms::ConnId conn);
  // The game's connection drops (as a killed network would): the server sees a
  // close, the game hears one on its next frame.
  void DropGame();
  // While cut, nothing reaches the game and nothing it sends arrives.
  bool cut = false;
  rooms::ConnId gameConn() const { return game_; }

  // A raw peer: connected and said hello.
  rooms::ConnId Peer(const std::string& name, int avatar, const std::string& version = "0.1.0");
  void FromPeer(rooms::ConnId peer, const json& message);
  std::vector<json> Received(rooms::ConnId peer, const std::string& type) const;
  json Last(rooms::ConnId peer, const std::string& type) const;

  rooms::RoomService service;
  std::vector<std::string> log;
  std::vector<rooms::MatchResult> results;
  std::map<rooms::ConnId, int> closed;

 private:
  struct Game {
    RoomTransport::Events events;
    std::deque<std::string> inbox;
    bool opened = false;
    int closeCode = -1;
  };
  std::map<rooms::ConnId, Game> games_;
  std::map<rooms::ConnId, std::vector<json>> peers_;
  rooms::ConnId next_ = 0, game_ = 0;
  int64_t now_ = 0;
};

// The game's transport to an InProcessRooms.
class LoopbackTransport : public RoomTransport {
 public:
  explicit LoopbackTransport(InProcessRooms& rooms) : rooms_(rooms) {}
  ~LoopbackTransport() override { Close(); }
  void Open(const std::string& url, Events events) override { conn_ = rooms_.OpenGame(std::move(events)); }
  void Send(const std::string& text) override {
    if (conn_) rooms_.FromGame(conn_, text);
  }
  void Close() override {
    if (conn_) rooms_.CloseGame(conn_);
    conn_ = 0;
  }

 private:
  InProcessRooms& rooms_;
  rooms::ConnId conn_ = 0;
};

// Pumps the rooms once a frame from inside the scene.
class RoomsPump : public qe::Component {
 public:
  explicit RoomsPump(InProcessRooms& rooms) : rooms_(rooms) {}
  void Update() override;

 private:
  InProcessRooms& rooms_;
};

}  // namespace mptest
