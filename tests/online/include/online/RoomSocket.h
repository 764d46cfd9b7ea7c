#pragma once
// A blocking room-service client for tests: the WebSocket upgrade with the
// room subprotocol (and a bearer token when given), JSON messages out, and
// waiting for the next message of a type.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qtest {

class RoomSocket {
 public:
  RoomSocket(uint16_t port, const std::string& token = "", const std::string& path = "/rooms");
  ~RoomSocket();
  RoomSocket(const RoomSocket&) = delete;
  RoomSocket& operator=(const RoomSocket&) = delete;

  void send(const nlohmann::json& message);
  // The next message of that type within the time; null when none came or
  // the connection closed (closeCode() then says how; -1 for a transport error).
  nlohmann::json next(const std::string& type, double seconds = 5);
  // The next message of any of those types (an answer that can take several forms).
  nlohmann::json nextOf(const std::vector<std::string>& types, double seconds = 5);
  // Sends hello as a guest and waits for "connected".
  nlohmann::json hello(const std::string& name, const std::string& gameVersion = "0.1.0");
  bool open() const;
  int closeCode() const { return closeCode_; }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  int closeCode_ = 0;
};

}  // namespace qtest
