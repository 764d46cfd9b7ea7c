#pragma once
// The database a server test runs on, by engine name: "sqlite" (the server's
// file in its temp dir) or "postgresql" (a throwaway cluster and a fresh
// database). Tests take the engine as their parameter and run on both.
#include "online/PostgresProcess.h"

#include <memory>
#include <string>

namespace qtest {

class TestDatabase {
 public:
  // `fsync` matters for PostgreSQL only (SQLite always syncs its commits).
  explicit TestDatabase(const std::string& engine, bool fsync = false);
  // The --db value; empty means the server's own SQLite file.
  const std::string& url() const { return url_; }
  bool postgres() const { return pg_ != nullptr; }
  // The PostgreSQL cluster's folder (data/ holds postmaster.pid); empty for SQLite.
  std::string postgresDir() const { return pg_ ? pg_->dir() : std::string(); }
  // False when the engine cannot run on this machine (PostgreSQL missing).
  static bool available(const std::string& engine);

 private:
  std::unique_ptr<PostgresProcess> pg_;
  std::string url_;
};

}  // namespace qtest
