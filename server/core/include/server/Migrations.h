#pragma once
// Numbered schema migrations per dialect, compiled in from server/migrations/
// <dialect>/NNNN_name.sql. Applied in order, each in its own transaction, and
// recorded in schema_version, so a database is brought up to date at start-up
// and never migrated twice (two servers starting on one PostgreSQL database
// serialise on an advisory lock).
#include "server/DbConnection.h"

#include <string>
#include <vector>

namespace qs {

struct Migration {
  DbDialect dialect;
  int version;
  std::string name;
  std::string sql;
};

class Migrations {
 public:
  static const std::vector<Migration>& embedded();
  // Applies what is missing; returns the schema version reached.
  static int apply(DbConnection& db);
};

}  // namespace qs
