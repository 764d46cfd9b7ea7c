// memory_tour: the game in a real window visits every screen (main menu,
// settings, credits, share panel, prize wheel, stage list, the boards of four
// stages, pause, a level's result, the next level) and prints the process's
// peak and end resident memory. One renderer per process, so that each figure
// is that renderer's alone. After each part of the tour it prints where the
// resident memory is: by kind of mapping, the allocator's view, and what the
// render device holds.
// With --shots DIR it also saves the window after every wait of the tour, for
// comparing what the screens show before and after a change.
// MEMORY_TOUR_SMAPS=FILE copies /proc/self/smaps there at the tour's end.
// Usage: memory_tour [--software] [--quiet] [--shots DIR]   (needs a display: run.sh)
#include <malloc.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "BenchGame.h"
#include "engine/sdl/SdlWindow.h"

namespace {

constexpr double kMiB = 1024.0 * 1024.0;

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

// The kind of a mapping by its name in /proc/self/smaps.
std::string Kind(const std::string& name) {
  if (name.empty()) return "anon";
  if (name == "[heap]") return "heap";
  if (name == "[stack]") return "stack";
  if (name.find(".so") != std::string::npos) return "libs";
  if (name.rfind("/dev/", 0) == 0 || name.rfind("/memfd:", 0) == 0 || name.rfind("/SYSV", 0) == 0)
    return "shared";
  if (name[0] == '[') return "other";
  return "files";
}

// Resident MiB by kind of mapping.
std::map<std::string, double> ResidentByKind() {
  std::map<std::string, double> out;
  std::ifstream in("/proc/self/smaps");
  std::string line, kind = "anon";
  while (std::getline(in, line)) {
    // A mapping's header: "start-end perms offset dev inode [name]".
    if (!line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) &&
        line.find('-') < line.find(' ')) {
      std::istringstream h(line);
      std::string range, perms, offset, dev, inode, name;
      h >> range >> perms >> offset >> dev >> inode;
      std::getline(h >> std::ws, name);
      kind = Kind(name);
    } else if (line.rfind("Rss:", 0) == 0) {
      out[kind] += std::stod(line.substr(4)) / 1024.0;
    }
  }
  return out;
}

int Threads() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("Threads:", 0) == 0) return std::stoi(line.substr(8));
  return 0;
}

void Report(const char* renderer, const char* phase, BenchGame& game) {
  std::map<std::string, double> kinds = ResidentByKind();
  struct mallinfo2 mi = mallinfo2();
  qe::RenderMemory m = game.window() ? game.window()->memory() : qe::RenderMemory{};
  std::printf("%-8s %-12s rss %6.1f | heap %5.1f anon %5.1f libs %5.1f shared %5.1f files %4.1f "
              "stack %3.1f | malloc used %5.1f free %5.1f mmapped %5.1f, %d threads | "
              "pictures %d %5.1f (%d loads), text %d %4.1f, tints %d %4.1f, surfaces %d %4.1f\n",
              renderer, phase, StatusMiB("VmRSS"), kinds["heap"], kinds["anon"], kinds["libs"],
              kinds["shared"], kinds["files"], kinds["stack"], mi.uordblks / kMiB,
              mi.fordblks / kMiB, mi.hblkhd / kMiB, Threads(), m.pictures, m.pictureBytes / kMiB,
              m.pictureLoads,
              m.texts, m.textBytes / kMiB, m.tints, m.tintBytes / kMiB, m.surfaces,
              m.surfaceBytes / kMiB);
}

const std::vector<std::string> kMenus{
    "wait 1",           "click settingsButton", "wait 1",       "click creditsButton", "wait 1",
    "key back",         "wait 0.6",             "key back",     "wait 0.6",            "click shareButton",
    "wait 1",           "key back",             "wait 0.6",     "click spinButton",    "wait 1",
    "key back",         "wait 0.6",             "click playButton", "wait 1"};

}  // namespace

int main(int argc, char** argv) {
  bool software = false, quiet = false;
  std::string shots;
  for (int i = 1; i < argc; ++i) {
    software = software || std::strcmp(argv[i], "--software") == 0;
    quiet = quiet || std::strcmp(argv[i], "--quiet") == 0;
    if (std::strcmp(argv[i], "--shots") == 0 && i + 1 < argc) shots = argv[++i];
  }
  const char* name = software ? "software" : "default";
  double startRss = StatusMiB("VmRSS");
  int failed = 0;
  {
    BenchGame game({{"Level", 95}, {"LevelS2", 40}, {"LevelS3", 10}, {"LevelS4", 5}, {"stage0", 1},
                    {"stage1", 1}, {"stage2", 1}, {"stage3", 1}, {"TotalSpinsLeft", 1}, {"Coins", 500}},
                   {true, software});
    if (!game.ok()) return 1;
    auto report = [&](const char* phase) {
      if (!quiet) Report(name, phase, game);
    };
    int shot = 0;
    auto run = [&](const std::string& line) {
      bool ok = game.Do(line);
      if (ok && !shots.empty() && line.rfind("wait", 0) == 0) {
        char file[64];
        std::snprintf(file, sizeof file, "/%s-%02d.png", name, ++shot);
        if (!game.window()->DrawFrameToPng(shots + file)) std::fprintf(stderr, "no shot %s\n", file);
      }
      return ok;
    };
    report("window");
    for (auto& line : kMenus) failed += !run(line);
    report("menus");
    // Each unlocked stage's board, with its pause panel, whose menu button leads back to the list.
    for (int stage = 0; stage < 4; ++stage) {
      for (const char* line : {"click stage:%d", "wait 3.5", "click pauseButton", "wait 1",
                               "click pausePanel/menuButton", "wait 1.5"}) {
        char buf[64];
        std::snprintf(buf, sizeof buf, line, stage);
        failed += !run(buf);
      }
      char phase[32];
      std::snprintf(phase, sizeof phase, "stage %d", stage + 1);
      report(phase);
    }
    // A level played to its result, and the next one.
    failed += !run("click stage:3") || !run("wait 3.5");  // the list shows the last one played
    failed += !game.SolveByTaps(0.6);
    for (int i = 0; i < 40; ++i) failed += !run("wait 0.1");  // the result comes in
    failed += !run("wait 2");
    report("result");
    failed += !run("click nextButton") || !run("wait 4");
    report("next level");
    if (std::getenv("MEMORY_TOUR_SMAPS")) {
      std::ifstream in("/proc/self/smaps");
      std::ofstream out(std::getenv("MEMORY_TOUR_SMAPS"));
      out << in.rdbuf();
    }
    std::printf("%-8s %zu frames drawn, %d tour steps failed: %s\n", name, game.frames.size(), failed,
                game.frames.Summary().c_str());
    std::printf("%-8s RSS at start %.1f MiB, at the tour's end %.1f MiB, peak %.1f MiB\n", name,
                startRss, StatusMiB("VmRSS"), StatusMiB("VmHWM"));
  }
  return 0;
}
