// Times whole-process cold starts of several programs side by side: each round
// runs every program once, in turn, so drift in the machine's load hits them all
// alike. Warm-up rounds fill the page cache and are not recorded.
//
// Usage: startup_timer RUNS WARMUPS LABEL COMMAND... [-- LABEL COMMAND...]...
// Prints min, median and p90 in ms per program, whole process and to the first
// present, and each program's medians against the last one's (the baseline).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "StartupProgram.h"

namespace {

std::vector<StartupProgram> ParsePrograms(int argc, char** argv) {
  std::vector<StartupProgram> programs;
  std::vector<std::string> group;
  auto flush = [&] {
    if (group.size() >= 2)
      programs.emplace_back(group[0], std::vector<std::string>(group.begin() + 1, group.end()));
    group.clear();
  };
  for (int i = 3; i < argc; ++i) {
    if (std::string(argv[i]) == "--") flush();
    else group.push_back(argv[i]);
  }
  flush();
  return programs;
}

bool RunRound(std::vector<StartupProgram>& programs, bool record) {
  for (auto& p : programs) {
    StartupProgram::Times t = p.RunOnce();
    if (t.wall < 0) {
      std::fprintf(stderr, "startup_timer: %s failed to run or exited non-zero\n", p.label().c_str());
      return false;
    }
    if (record) p.Record(t);
  }
  return true;
}

void PrintTable(const std::vector<StartupProgram>& programs, int runs) {
  const StartupProgram& base = programs.back();
  std::string ratio = "x " + base.label();
  std::printf("%-22s %9s %9s %9s %12s   (%d runs, wall ms, process start to exit)\n", "program",
              "min", "median", "p90", ratio.c_str(), runs);
  for (const auto& p : programs)
    std::printf("%-22s %9.1f %9.1f %9.1f %11.2fx\n", p.label().c_str(), p.Percentile(0),
                p.Percentile(0.5), p.Percentile(0.9), p.Percentile(0.5) / base.Percentile(0.5));
  std::printf("%-22s %9s %9s %9s %12s   (wall ms, process start to the first present)\n", "program",
              "min", "median", "p90", ratio.c_str());
  for (const auto& p : programs) {
    if (std::isnan(p.FirstFramePercentile(0.5))) continue;
    std::printf("%-22s %9.1f %9.1f %9.1f %11.2fx\n", p.label().c_str(), p.FirstFramePercentile(0),
                p.FirstFramePercentile(0.5), p.FirstFramePercentile(0.9),
                p.FirstFramePercentile(0.5) / base.FirstFramePercentile(0.5));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: startup_timer RUNS WARMUPS LABEL COMMAND... [-- LABEL COMMAND...]...\n");
    return 2;
  }
  int runs = std::atoi(argv[1]), warmups = std::atoi(argv[2]);
  std::vector<StartupProgram> programs = ParsePrograms(argc, argv);
  if (runs < 1 || programs.empty()) {
    std::fprintf(stderr, "startup_timer: need RUNS >= 1 and at least one LABEL COMMAND\n");
    return 2;
  }
  for (int i = 0; i < warmups; ++i)
    if (!RunRound(programs, false)) return 1;
  for (int i = 0; i < runs; ++i)
    if (!RunRound(programs, true)) return 1;
  PrintTable(programs, runs);
  return 0;
}
