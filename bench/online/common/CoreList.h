#pragma once
// Core lists as taskset takes them ("0,1,4-6"), pinning to them, and the
// priority of processes placed on them.
#include <sys/types.h>

#include <string>
#include <vector>

namespace bench {

class CoreList {
 public:
  // Throws std::invalid_argument on a malformed list.
  static std::vector<int> Parse(const std::string& text);
  // Pins the calling process (its threads made afterwards too) to every core
  // of this machine except `taken`.
  static void PinSelfAwayFrom(const std::vector<int>& taken);
  // Every thread of a process, and of its children when `withChildren`, at
  // that nice value (a thread's priority is its own, so later threads and
  // children inherit it only from the thread that makes them).
  static void Renice(pid_t pid, int nice, bool withChildren);
};

}  // namespace bench
