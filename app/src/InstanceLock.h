#pragma once
// One game per data folder: the first launch holds a lock on <data>/quibbly.lock
// (released by the system however the process ends, a crash included) with its
// process id and whether it has a window. A second launch on the same folder
// does not start: it asks a windowed first one to come forward (SIGUSR1) and
// says so.
#include <filesystem>
#include <string>

class InstanceLock {
 public:
  static constexpr const char* kFileName = "quibbly.lock";

  InstanceLock() = default;
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  // True when this process now holds the folder. False when another game does
  // (then `message` says which and what was done) or the lock file cannot be
  // made (then the game runs anyway, with a warning in the log, and true).
  bool Acquire(const std::filesystem::path& dataDir, bool windowed, std::string& message);
  // A later launch asked this one to come forward since the last call.
  static bool TakeRaiseRequest();

 private:
  int fd_ = -1;
};
