/*
 * Builds the state that routes share; the database pool is opened later, by openDatabase.
 */
#include "server/ServerContext.h"

namespace qs {

// The clock and limiter read the options and config members, so those must be declared before
// them.
ServerContext::ServerContext(ServerOptions o, ServerConfig c)
    : options(std::move(o)),
      config(std::move(c)),
      clock(options.timeScale),
      accountLimiter(config.rateLimitPerSecond, config.rateLimitBurst) {
  touch();
}

void ServerContext::openDatabase() {
  const int workers = options.dbPool > 0 ? options.dbPool : 2 * options.threads;
  db = std::make_unique<DbPool>(options.db, workers, &metrics);
}

}  // namespace qs
