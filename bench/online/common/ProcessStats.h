#pragma once
// Figures of running processes read from /proc, for load reports: CPU time
// (user + system), resident memory, the machine's load average, and the
// processes a parent forked (a database's backends).
#include <sys/types.h>

#include <map>
#include <vector>

namespace bench {

class ProcessStats {
 public:
  // utime + stime of a process in seconds; 0 when it is gone.
  static double CpuSeconds(pid_t pid);
  // VmRSS in MB; 0 when it is gone.
  static double RssMb(pid_t pid);
  // The one-minute load average.
  static double LoadAverage();
  // The live children of a process (one level).
  static std::vector<pid_t> Children(pid_t parent);
};

// CPU used by a group of processes between two samples. A process that
// appears between the samples counts from zero; one that exits loses what it
// used since the first sample (the figures are a lower bound for short-lived
// children; a database's pooled backends live for the whole run).
class CpuMeter {
 public:
  // `withChildren`: the parent's live children join the group at each sample.
  CpuMeter(std::vector<pid_t> pids, bool withChildren);
  // Starts a measuring window.
  void Start();
  // Cores used since Start() (1.0 = one core busy the whole time).
  double CoresSinceStart(double seconds) const;

 private:
  std::map<pid_t, double> Sample() const;

  std::vector<pid_t> pids_;
  bool withChildren_;
  std::map<pid_t, double> start_;
};

}  // namespace bench
