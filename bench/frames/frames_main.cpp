// frames_windowed: frame times of the game's busiest screens presented in a real
// window, with the software renderer and the default one, in paired rounds (each
// round runs every screen with both, in turn). Per screen and renderer it prints
// the measured phase's p50, p99 and max frame time, the frames over 16.7 ms and
// the draw calls per frame, and the slowest frame of entering the screen.
// A frame's time is its step plus drawing plus present, wall clock.
// Usage: frames_windowed [ROUNDS [SCREEN [software|default]]]
//   ROUNDS defaults to 2; SCREEN picks the screens whose name contains it, and
//   the last word one renderer (for profiling). Needs a display: run.sh.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FrameScenarios.h"

int main(int argc, char** argv) {
  int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2;
  std::string only = argc > 2 ? argv[2] : "";
  std::string mode = argc > 3 ? argv[3] : "";
  const auto& scenarios = FrameScenarios();
  const char* modes[] = {"software", "default"};
  std::vector<FrameStats> measured(scenarios.size() * 2), entering(scenarios.size() * 2);
  int status = 0;
  for (int r = 0; r < rounds; ++r)
    for (size_t s = 0; s < scenarios.size(); ++s)
      for (int m = 0; m < 2; ++m) {
        if (scenarios[s].name.find(only) == std::string::npos || (!mode.empty() && mode != modes[m]))
          continue;
        BenchGame game(LateLevelPrefs(), {true, m == 0});
        FrameStats enter;
        if (!game.ok() || !scenarios[s].run(game, enter)) {
          std::fprintf(stderr, "frames: %s (%s) did not run\n", scenarios[s].name.c_str(), modes[m]);
          status = 1;
          continue;
        }
        measured[s * 2 + m].Append(game.frames);
        // QUIBBLY_BENCH_SHOTS=DIR: a picture of where each screen ended, to compare runs.
        if (const char* shots = std::getenv("QUIBBLY_BENCH_SHOTS"); shots && r == 0 && m == 0)
          game.Do("screenshot " + std::string(shots) + "/frames-" + std::to_string(s) + ".png");
        entering[s * 2 + m].Add(enter.Max(), 0);
      }
  std::printf("%d rounds, 720x1280, frame = step + draw + present (ms)\n", rounds);
  for (size_t s = 0; s < scenarios.size(); ++s)
    for (int m = 0; m < 2; ++m) {
      const FrameStats& f = measured[s * 2 + m];
      if (f.empty()) continue;
      std::printf("%-22s %-8s %s  enter max %6.1f ms\n", scenarios[s].name.c_str(), modes[m],
                  f.Summary().c_str(), entering[s * 2 + m].Percentile(0.5));
    }
  return status;
}
