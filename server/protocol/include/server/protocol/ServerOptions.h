#pragma once
// The command line of quibbly-server.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qs {

struct ListenAddress {
  std::string host = "127.0.0.1";
  uint16_t port = 8790;
};

// "HOST:PORT", "[v6]:PORT"; nullopt when malformed.
std::optional<ListenAddress> parseListenAddress(std::string_view text);

struct ServerOptions {
  ListenAddress listen;
  std::string db = "sqlite:quibbly.db";  // sqlite:PATH or postgresql://…
  int threads = 1;
  int dbPool = 0;                        // 0: twice the I/O threads
  double timeScale = 1.0;
  bool testEndpoints = false;
  int exitIdleSeconds = 0;               // 0: never
  bool local = false;                    // started by the game: loopback only
  std::string config;                    // server settings file; empty: next to the binary
  std::string resources;                 // the game's packed resources (level files)
  std::vector<std::string> roles = {"rooms", "backend", "social", "gs"};
  // The room service: the most a dropped player's seat is held (server time),
  // how long a silent connection lives (real time), and the most rooms at once.
  int playerTtlMs = 60000;
  int pongWaitMs = 25000;
  int maxRooms = 100000;
  // Several servers for one game: the shared Redis (unix:/path/redis.sock),
  // this server's id in its room directory (default: random), and the address
  // players are sent to for this server's rooms (default: ws://<listen>/rooms).
  std::string redis;
  std::string nodeId;
  std::string publicUrl;
};

// Throws std::invalid_argument with a message for the operator.
ServerOptions parseServerOptions(const std::vector<std::string>& args);

std::string serverUsage();

}  // namespace qs
