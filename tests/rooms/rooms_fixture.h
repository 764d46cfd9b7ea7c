#pragma once
// A room service on a fake clock, with an outbox that keeps every frame each
// connection was sent, and helpers that speak the protocol as a device would.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "rooms/RoomService.h"

namespace rooms_test {

using nlohmann::json;

struct Sent {
  json message;
  rooms::Frame frame;
  int64_t tickMs = 0;
};

class RecordingOutbox : public rooms::Outbox {
 public:
  void Send(rooms::ConnId conn, rooms::Frame frame, int64_t tickMs) override {
    sent[conn].push_back({json::parse(*frame), frame, tickMs});
  }
  void Close(rooms::ConnId conn, int code, const std::string& reason) override { closed[conn] = code; }
  void Log(const std::string& line) override { log.push_back(line); }

  std::map<rooms::ConnId, std::vector<Sent>> sent;
  std::map<rooms::ConnId, int> closed;
  std::vector<std::string> log;
};

class SinkRecorder : public rooms::MatchSink {
 public:
  void MatchEnded(const rooms::MatchResult& r) override { results.push_back(r); }
  std::vector<rooms::MatchResult> results;
};

class RoomsTest : public ::testing::Test {
 protected:
  RoomsTest() : service(policy, limits, out, &sink) {
    // Long like the real ones, so that a cut token would not match.
    service.newSessionToken = [this] { return "s-" + std::string(40, 'a') + std::to_string(++tokens); };
  }

  // Advances the fake clock, ticking the rooms every millisecond on the way.
  void Advance(int64_t ms) {
    for (int64_t end = now + ms; now < end;) {
      ++now;
      service.Tick(now);
    }
  }

  // A connected device: hello done; `account` 0 for a guest.
  rooms::ConnId Device(const std::string& name, int avatar = 1, const std::string& version = "0.1.0",
                       rooms::Identity who = {}) {
    rooms::ConnId c = ++conns;
    service.Open(c, who, now);
    Send(c, {{"t", "hello"}, {"v", 1}, {"gameVersion", version}, {"name", name}, {"avatar", avatar}});
    return c;
  }
  void Send(rooms::ConnId c, const json& j) { service.Message(c, j.dump(), now); }

  // Messages of one type that a connection received, oldest first.
  std::vector<json> Of(rooms::ConnId c, const std::string& type) const {
    std::vector<json> r;
    if (auto it = out.sent.find(c); it != out.sent.end())
      for (const auto& s : it->second)
        if (s.message["t"] == type) r.push_back(s.message);
    return r;
  }
  json Last(rooms::ConnId c, const std::string& type) const {
    auto all = Of(c, type);
    return all.empty() ? json() : all.back();
  }
  size_t Count(rooms::ConnId c, const std::string& type) const { return Of(c, type).size(); }
  void Clear() { out.sent.clear(); }

  // Joins a random room, creating one when none is open; returns the actor.
  int Enter(rooms::ConnId c, int ttlMs = 60000) {
    Send(c, {{"t", "joinRandom"}, {"req", 1}});
    if (Count(c, "joinRandomFailed") > Count(c, "joined"))
      Send(c, {{"t", "createRoom"}, {"req", 2}, {"maxPlayers", 4}, {"playerTtlMs", ttlMs}});
    return Last(c, "joined")["actor"].get<int>();
  }
  // Creates the device's player object; returns its view id.
  int Spawn(rooms::ConnId c) {
    Send(c, {{"t", "instantiate"}, {"req", 9}, {"prefab", "Player"}, {"pos", {0, 5, 0}}, {"group", 0}});
    for (const auto& s : Of(c, "spawned"))
      if (s.value("req", 0) == 9) return s["view"].get<int>();
    return 0;
  }
  void RemoveLoading(rooms::ConnId c, const json& levels) {
    Send(c, {{"t", "rpc"}, {"view", 2}, {"method", "RemoveLoading"}, {"target", "all"}, {"args", json::array({levels})}});
  }
  void Solve(rooms::ConnId c, int view, int rank) {
    Send(c, {{"t", "state"}, {"view", view},
             {"d", {{"level", rank / 10.0f}, {"myimage", "ING$1"}, {"playerName", "x"}, {"myRank", rank}}}});
  }
  std::string RoomOf(rooms::ConnId c) const { return Last(c, "joined")["room"].get<std::string>(); }

  static json TenLevels() { return json::array({17, 402, 9, 733, 120, 5, 861, 44, 310, 999}); }

  rooms::RoomPolicy policy;
  rooms::ServiceLimits limits;
  RecordingOutbox out;
  SinkRecorder sink;
  rooms::RoomService service;
  int64_t now = 1000;
  rooms::ConnId conns = 0;
  int tokens = 0;
};

}  // namespace rooms_test
