#pragma once
// Starts the built quibbly-server on 127.0.0.1:0 for a test, with a SQLite
// file in its own temp dir (or a given --db), waits for the ready line
// "listening http://127.0.0.1:PORT", and stops it by its own pid (SIGTERM,
// then waitpid; SIGKILL after 5 s). Restartable on the same database.
#include "online/TempDir.h"
#include "online/TestHttp.h"

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qtest {

class ServerProcess {
 public:
  struct Options {
    std::string db;                 // empty: sqlite:<temp dir>/q.db
    bool testEndpoints = true;
    double timeScale = 1.0;
    std::vector<std::string> args;  // more command-line options
    std::string config;             // settings JSON text written to a file; empty: the shipped one
    bool samePort = false;          // a restart listens on the port of the first start (clients keep their URL)
  };

  ServerProcess();
  explicit ServerProcess(Options options);
  ~ServerProcess();
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  // Starts (again) with the same options and database; throws with the log
  // when the server does not get ready within 15 s.
  void start();
  // SIGTERM and waitpid; returns the exit status (or -signal), and how long
  // the server took to exit.
  int stop(double* seconds = nullptr);
  // Waits for the server to exit by itself; nullopt while it still runs.
  std::optional<int> waitForExit(std::chrono::milliseconds limit);
  // SIGKILL and waitpid: a crash.
  void kill9();
  bool running() const { return pid_ > 0; }

  pid_t pid() const { return pid_; }
  uint16_t port() const { return port_; }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  const std::string& db() const { return db_; }
  const std::string& dir() const { return dir_.path(); }
  std::string log() const;  // the server's standard error so far
  TestHttp http() const { return TestHttp(port_); }

  static std::string binary();

 private:
  Options options_;
  TempDir dir_;
  std::string db_;
  pid_t pid_ = -1;
  uint16_t port_ = 0;
};

}  // namespace qtest
