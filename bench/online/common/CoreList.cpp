/*
 * Turns core lists into numbers and applies CPU affinity and nice values through Linux calls.
 * PinSelfAwayFrom() takes core numbers in the form Parse() returns, while Renice() finds threads
 * under /proc and child processes through ProcessStats.
 */
#include "CoreList.h"

#include "ProcessStats.h"

#include <sched.h>
#include <sys/resource.h>

#include <filesystem>
#include <iostream>

#include <algorithm>
#include <stdexcept>
#include <thread>

namespace bench {

std::vector<int> CoreList::Parse(const std::string& text) {
  std::vector<int> out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(',', start);
    if (end == std::string::npos) end = text.size();
    const std::string part = text.substr(start, end - start);
    // A part without a dash is a range of one, so "0,4-6" gives 0, 4, 5, 6.
    const size_t dash = part.find('-');
    try {
      const int first = std::stoi(part.substr(0, dash));
      const int last = dash == std::string::npos ? first : std::stoi(part.substr(dash + 1));
      if (first < 0 || last < first) throw std::invalid_argument(part);
      for (int c = first; c <= last; ++c) out.push_back(c);
    } catch (const std::exception&) {
      // Failed conversions and reversed ranges end in the same error, which quotes the whole list;
      // so does an empty part, as in "0,,2".
      throw std::invalid_argument("bad core list '" + text + "'");
    }
    start = end + 1;
  }
  return out;
}

void CoreList::PinSelfAwayFrom(const std::vector<int>& taken) {
  cpu_set_t set;
  CPU_ZERO(&set);
  const int n = int(std::thread::hardware_concurrency());
  for (int c = 0; c < n; ++c)
    if (std::find(taken.begin(), taken.end(), c) == taken.end()) CPU_SET(c, &set);
  // Pid 0 means the calling thread, and threads inherit the mask when they are made, so call this
  // before starting workers.
  sched_setaffinity(0, sizeof set, &set);
}

void CoreList::Renice(pid_t pid, int nice, bool withChildren) {
  std::error_code ec;
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec))
    if (setpriority(PRIO_PROCESS, id_t(std::stoi(task.path().filename().string())), nice) != 0)
      std::cerr << "renice of thread " << task.path().filename().string() << " failed\n";
  // The inner call passes false, which stops at direct children.
  if (withChildren)
    for (pid_t child : ProcessStats::Children(pid)) Renice(child, nice, false);
}

}  // namespace bench
