#pragma once
// A throwaway PostgreSQL cluster for tests: initdb in a temp dir, listening on
// a Unix socket in that dir only (listen_addresses=''), trust auth for the
// user "quibbly". As root, initdb and pg_ctl run as the postgres user (initdb
// refuses root). Stopped with pg_ctl -m immediate, which signals its own
// postmaster. fsync is off unless asked for (the durability tests want it).
#include "online/TempDir.h"

#include <string>
#include <vector>

namespace qtest {

class PostgresProcess {
 public:
  explicit PostgresProcess(bool fsync = false);
  ~PostgresProcess();
  PostgresProcess(const PostgresProcess&) = delete;
  PostgresProcess& operator=(const PostgresProcess&) = delete;

  // True when the PostgreSQL server binaries are installed.
  static bool installed();

  // A new empty database; returns its connection URL for --db.
  std::string createDatabase(const std::string& name);
  std::string url(const std::string& database) const;
  void stop();
  void start();
  const std::string& dir() const { return dir_.path(); }
  std::string log() const;
  // The path of a PostgreSQL program (initdb, psql, …) of the installed version.
  static std::string bin(const std::string& tool);

 private:
  std::vector<std::string> asOwner(std::vector<std::string> argv) const;

  TempDir dir_;
  bool fsync_;
  bool running_ = false;
};

}  // namespace qtest
