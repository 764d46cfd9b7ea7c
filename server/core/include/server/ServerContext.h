#pragma once
// What every module shares: options, settings, the clock, the database pool,
// metrics, rate limits, the route table and the upgrade hooks. Built once in
// main() before the I/O threads start.
#include "server/DbPool.h"
#include "server/Metrics.h"
#include "server/RateLimiter.h"
#include "server/RouteTable.h"
#include "server/ServerClock.h"
#include "server/ServerConfig.h"
#include "server/UpgradeHooks.h"
#include "server/protocol/ServerOptions.h"

#include <atomic>
#include <chrono>
#include <memory>

namespace qs {

class ServerContext {
 public:
  ServerContext(ServerOptions options, ServerConfig config);

  const ServerOptions options;
  const ServerConfig config;
  ServerClock clock;
  Metrics metrics;
  RateLimiter accountLimiter;
  RouteTable routes;
  UpgradeHooks upgrades;
  std::unique_ptr<DbPool> db;  // opened by openDatabase()

  void openDatabase();

  // Anything a client does keeps an idle-exiting server alive.
  void touch() { lastActivity_ = std::chrono::steady_clock::now().time_since_epoch().count(); }
  std::chrono::steady_clock::duration idleFor() const {
    return std::chrono::steady_clock::now().time_since_epoch() -
           std::chrono::steady_clock::duration(lastActivity_.load());
  }

 private:
  std::atomic<std::chrono::steady_clock::rep> lastActivity_;
};

}  // namespace qs
