/*
 * Reads CPU time, memory, load and parentage from Linux's /proc, and turns CPU time into cores
 * used. CpuMeter::Start() keeps a baseline per process from Sample(); CoresSinceStart() samples
 * again and divides the growth by the seconds its caller passes in, so Start() has to come first.
 * CpuSeconds() and Children() share the parsing in StatFields(), whose empty result stands for a
 * process that could not be read.
 */
#include "ProcessStats.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace bench {
namespace {

// The fields after the command name of /proc/PID/stat (field 3 on).
std::vector<std::string> StatFields(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string all((std::istreambuf_iterator<char>(in)), {});
  // The command name is in parentheses and may itself contain spaces or a closing parenthesis, so
  // fields are counted from the last one.
  const size_t close = all.rfind(')');
  std::vector<std::string> out;
  if (close == std::string::npos || close + 2 > all.size()) return out;
  std::istringstream rest(all.substr(close + 2));
  for (std::string field; rest >> field;) out.push_back(field);
  return out;
}

}  // namespace

double ProcessStats::CpuSeconds(pid_t pid) {
  const std::vector<std::string> f = StatFields(pid);
  // Index 0 holds field 3, so field n is at n - 3; reading index 12 needs at least 13 entries.
  if (f.size() < 13) return 0;
  // utime and stime are fields 14 and 15 of the whole line.
  return (std::stod(f[11]) + std::stod(f[12])) / double(sysconf(_SC_CLK_TCK));
}

double ProcessStats::RssMb(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  // The kernel gives this figure in kB, and stod stops at the unit: "VmRSS: 20480 kB" returns 20.
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return 0;
}

double ProcessStats::LoadAverage() {
  std::ifstream in("/proc/loadavg");
  double one = 0;
  in >> one;
  return one;
}

std::vector<pid_t> ProcessStats::Children(pid_t parent) {
  std::vector<pid_t> out;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
    const std::string name = entry.path().filename().string();
    // Process folders in /proc have purely numeric names; this skips the others before stol would
    // throw on them.
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    const pid_t pid = pid_t(std::stol(name));
    const std::vector<std::string> f = StatFields(pid);
    // ppid is field 4 of the whole line.
    if (f.size() > 1 && std::stol(f[1]) == parent) out.push_back(pid);
  }
  return out;
}

CpuMeter::CpuMeter(std::vector<pid_t> pids, bool withChildren) : pids_(std::move(pids)), withChildren_(withChildren) {}

std::map<pid_t, double> CpuMeter::Sample() const {
  std::map<pid_t, double> out;
  for (pid_t p : pids_) {
    out[p] = ProcessStats::CpuSeconds(p);
    // The map is keyed by pid, so a child that is also listed in pids_ is counted once.
    if (withChildren_)
      for (pid_t c : ProcessStats::Children(p)) out[c] = ProcessStats::CpuSeconds(c);
  }
  return out;
}

void CpuMeter::Start() { start_ = Sample(); }

double CpuMeter::CoresSinceStart(double seconds) const {
  if (seconds <= 0) return 0;
  double used = 0;
  for (const auto& [pid, now] : Sample()) {
    const auto before = start_.find(pid);
    // With 2 s of CPU time at the start and 5 s now, a window of 2 seconds gives 1.5 cores.
    used += now - (before == start_.end() ? 0 : before->second);
  }
  return used / seconds;
}

}  // namespace bench
