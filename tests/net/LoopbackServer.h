#pragma once
// A small HTTP and WebSocket server on 127.0.0.1 (port 0) for the client tests.
// One thread accepts; each connection gets its own thread with blocking Beast
// calls. Routes:
//   GET|POST /echo          200, body "METHOD TARGET\nBODY", echoes X-Test
//   GET /status/N           status N, body "{}"
//   GET /flaky/K            503 for the first K requests to that path, then 200 "ok"
//   GET /silent             reads the request and never answers
//   GET /big/N              200 with N bytes of 'x'
//   GET /ws (upgrade)       WebSocket echo; a message "close CODE REASON" makes the
//                           server close with that code; "proto" answers with the
//                           offered subprotocol; "burst N" sends N numbered messages
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class LoopbackServer {
 public:
  LoopbackServer();
  ~LoopbackServer();
  int port() const { return port_; }
  std::string Http(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  std::string Ws(const std::string& path = "/ws") const {
    return "ws://127.0.0.1:" + std::to_string(port_) + path;
  }
  int Requests(const std::string& path);  // requests seen on that target
  std::string LastUpgradeHeader(const std::string& name);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  int port_ = 0;
};
