#pragma once
// A throwaway Redis for tests: listening on a Unix socket in its own temp dir
// only (--port 0: no TCP listener), nothing saved, started as a child and
// stopped by its own pid. stop() and start() again keep the socket path, so a
// server pointed at it reconnects once it is back (its data is gone).
#include "online/TempDir.h"

#include <sys/types.h>

#include <string>
#include <vector>

namespace qtest {

class RedisProcess {
 public:
  RedisProcess();
  ~RedisProcess();
  RedisProcess(const RedisProcess&) = delete;
  RedisProcess& operator=(const RedisProcess&) = delete;

  static bool installed();

  // The --redis value: unix:<socket path>.
  std::string url() const { return "unix:" + socket(); }
  std::string socket() const { return dir_.file("redis.sock"); }
  void start();
  void stop();
  bool running() const { return pid_ > 0; }
  // SIGSTOP / SIGCONT: a Redis that hangs (connections open, no answers).
  void pause();
  void resume();
  pid_t pid() const { return pid_; }
  // redis-cli's answer to a command, for checks from tests ("" when it failed).
  std::string cli(const std::vector<std::string>& args) const;
  std::string log() const;

 private:
  TempDir dir_;
  pid_t pid_ = -1;
};

}  // namespace qtest
