#pragma once
// The real game for a benchmark: a fresh data folder with a settings store made
// from given values, the game scene, the headless runner (fixed 1/60 s steps)
// and the script driver. With a window, every stepped frame is also drawn and
// presented there, and its wall time and draw calls go to `frames`.
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "FrameStats.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/SettingsStore.h"
#include "engine/headless/HeadlessRunner.h"
#include "engine/headless/ScriptDriver.h"
#include "engine/sdl/SdlWindow.h"

struct BenchWindow {
  bool open = false;
  bool software = false;
};

class BenchGame {
 public:
  // `ints` are stored settings written before the game reads any.
  BenchGame(const std::map<std::string, int>& ints, BenchWindow window);
  ~BenchGame();
  BenchGame(const BenchGame&) = delete;
  BenchGame& operator=(const BenchGame&) = delete;

  bool ok() const { return ok_; }
  // Runs one driver line; false (with the reason printed) when it fails.
  bool Do(const std::string& line);
  // Taps the first answer's emojis from the pool, `gap` seconds apart; false
  // when the board is not there.
  bool SolveByTaps(double gap);
  void Frames(int n) { runner_->Frames(n); }
  qe::Scene& scene() { return *scene_; }
  qe::HeadlessRunner& runner() { return *runner_; }
  qe::Node* Find(const std::string& target);
  // The window (null when headless or it failed to open).
  qe::SdlWindow* window() { return window_.get(); }

  // Frames drawn in the window land here; StartPhase() empties them.
  FrameStats frames;
  void StartPhase();

 private:
  void AfterFrame();

  std::filesystem::path dir_;
  qe::Resources resources_{qe::Resources::DefaultRoot()};
  std::unique_ptr<qe::SettingsStore> store_;
  std::unique_ptr<qe::Scene> scene_;
  std::unique_ptr<qe::HeadlessRunner> runner_;
  std::unique_ptr<qe::SdlWindow> window_;
  std::unique_ptr<qe::ScriptDriver> driver_;
  std::ostringstream out_, err_;
  std::chrono::steady_clock::time_point last_;
  double lastCpu_ = 0;  // the thread's CPU time at last_, ms
  bool ok_ = false;
};
