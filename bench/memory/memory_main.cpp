// memory_tour: the game in a real window visits every screen (main menu,
// settings, credits, share panel, prize wheel, stage list, the boards of four
// stages, pause, a level's result, the next level) and prints the process's
// peak and end resident memory. One renderer per process, so that each figure
// is that renderer's alone.
// Usage: memory_tour [--software]   (needs a display: run.sh)
#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "BenchGame.h"

namespace {

// A field of /proc/self/status in MiB ("VmRSS", "VmHWM").
double StatusMiB(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  size_t n = std::strlen(field);
  while (std::getline(in, line))
    if (line.compare(0, n, field) == 0 && line.size() > n && line[n] == ':')
      return std::stod(line.substr(n + 1)) / 1024.0;
  return -1;
}

const std::vector<std::string> kMenus{
    "wait 1",           "click settingsButton", "wait 1",       "click creditsButton", "wait 1",
    "key back",         "wait 0.6",             "key back",     "wait 0.6",            "click shareButton",
    "wait 1",           "key back",             "wait 0.6",     "click spinButton",    "wait 1",
    "key back",         "wait 0.6",             "click playButton", "wait 1"};

}  // namespace

int main(int argc, char** argv) {
  bool software = argc > 1 && std::strcmp(argv[1], "--software") == 0;
  double startRss = StatusMiB("VmRSS");
  int failed = 0;
  {
    BenchGame game({{"Level", 95}, {"LevelS2", 40}, {"LevelS3", 10}, {"LevelS4", 5}, {"stage0", 1},
                    {"stage1", 1}, {"stage2", 1}, {"stage3", 1}, {"TotalSpinsLeft", 1}, {"Coins", 500}},
                   {true, software});
    if (!game.ok()) return 1;
    for (auto& line : kMenus) failed += !game.Do(line);
    // Each unlocked stage's board, with its pause panel, whose menu button leads back to the list.
    for (int stage = 0; stage < 4; ++stage) {
      for (const char* line : {"click stage:%d", "wait 3.5", "click pauseButton", "wait 1",
                               "click pausePanel/menuButton", "wait 1.5"}) {
        char buf[64];
        std::snprintf(buf, sizeof buf, line, stage);
        failed += !game.Do(buf);
      }
    }
    // A level played to its result, and the next one.
    failed += !game.Do("click stage:3") || !game.Do("wait 3.5");  // the list shows the last one played
    failed += !game.SolveByTaps(0.6) || !game.Do("wait 6") || !game.Do("click nextButton") ||
              !game.Do("wait 4");
    std::printf("%-8s %zu frames drawn, %d tour steps failed\n", software ? "software" : "default",
                game.frames.size(), failed);
    std::printf("%-8s RSS at start %.1f MiB, at the tour's end %.1f MiB, peak %.1f MiB\n",
                software ? "software" : "default", startRss, StatusMiB("VmRSS"), StatusMiB("VmHWM"));
  }
  return 0;
}
