#pragma once
// Server-side settings, read from a JSON file (server/config/server.json is
// copied next to the binary). Secrets live here and never in the game's config.
#include <cstdint>
#include <string>

namespace qs {

struct ServerConfig {
  std::string titleId = "quibbly-local";   // the backend title the game signs in to
  std::string backendSecretKey;            // server-to-server key of the backend
  std::string socialAppId = "000000000000000";
  std::string socialAppSecret;
  int64_t reconcileDailyCap = 100;         // unexplained surplus accepted per account per day; 0 disables
  int64_t sessionTtlSeconds = 3600;        // sliding
  int64_t socialTokenTtlSeconds = 60 * 24 * 3600;
  double rateLimitPerSecond = 20;          // per account
  double rateLimitBurst = 40;

  // Throws std::runtime_error for an unreadable or malformed file.
  static ServerConfig load(const std::string& path);
};

}  // namespace qs
