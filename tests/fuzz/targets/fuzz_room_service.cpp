// The room service on any sequence of client messages from four connections:
// every message is parsed and checked before a room sees it, and whatever the
// devices send, the service never crashes, throws, sends a frame that is not a
// JSON object, or lets a room hold more players than it allows.
//
// Input: lines. "N TEXT" is a message from connection N (0..3), "cN" closes
// connection N (it opens again at its next message), "tMS" advances the clock.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "rooms/RoomService.h"

namespace {

using json = nlohmann::json;

class CheckingOutbox : public rooms::Outbox {
 public:
  std::set<rooms::ConnId> open;
  void Send(rooms::ConnId conn, rooms::Frame frame, int64_t) override {
    if (!frame || !open.count(conn)) std::abort();  // frames only to open connections
    json j = json::parse(*frame, nullptr, false);
    if (!j.is_object() || !j.contains("t") || !j["t"].is_string()) std::abort();
  }
  void Close(rooms::ConnId conn, int code, const std::string&) override {
    if (code != rooms::kCloseTooBig && (code < 4000 || code > 4010)) std::abort();
  }
  void Log(const std::string&) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  CheckingOutbox out;
  rooms::RoomPolicy policy;
  rooms::ServiceLimits limits;
  limits.maxRooms = 3;
  rooms::RoomService service(policy, limits, out, nullptr);
  uint64_t tokens = 0;
  service.newSessionToken = [&tokens] { return "s-" + std::to_string(++tokens); };
  int64_t now = 1'000'000;
  rooms::ConnId conns[4] = {0, 0, 0, 0};
  rooms::ConnId next = 0;
  while (!input.empty()) {
    size_t end = input.find('\n');
    std::string_view line = input.substr(0, end);
    input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
    if (line.size() >= 2 && line[0] == 't') {
      now += std::strtol(std::string(line.substr(1, 7)).c_str(), nullptr, 10) % 200'000;
      service.Tick(now);
    } else if (line.size() >= 2 && line[0] == 'c' && line[1] >= '0' && line[1] <= '3') {
      rooms::ConnId& c = conns[line[1] - '0'];
      if (c) {
        out.open.erase(c);
        service.Closed(c, now);
        c = 0;
      }
    } else if (line.size() >= 2 && line[0] >= '0' && line[0] <= '3' && line[1] == ' ') {
      rooms::ConnId& c = conns[line[0] - '0'];
      if (!c) {
        c = ++next;
        out.open.insert(c);
        rooms::Identity who;
        if (line[0] == '3') who = {7, "FB$42", "Ann", -1};  // one social player
        service.Open(c, who, now);
      }
      service.Message(c, line.substr(2), now);
    }
  }
  service.directory().ForEach([&](rooms::Room& room) {
    if (room.playerCount() > room.maxPlayers() || room.maxPlayers() > policy.maxPlayers) std::abort();
  });
  return 0;
}
