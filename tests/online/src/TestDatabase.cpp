/*
 * Provides a database for the named engine: sqlite needs no process and leaves url_ as it is,
 * while postgresql starts a server and creates a database on it.
 */
#include "online/TestDatabase.h"

#include <stdexcept>

namespace qtest {

TestDatabase::TestDatabase(const std::string& engine, bool fsync) {
  if (engine == "sqlite") return;
  if (engine != "postgresql") throw std::invalid_argument("unknown engine " + engine);
  pg_ = std::make_unique<PostgresProcess>(fsync);
  url_ = pg_->createDatabase("quibbly");
}

bool TestDatabase::available(const std::string& engine) {
  return engine == "sqlite" || PostgresProcess::installed();
}

}  // namespace qtest
