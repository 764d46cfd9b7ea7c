/*
 * Sets up the game on a throwaway data folder, drives it with script lines and measures its
 * frames. Do and SolveByTaps pass commands to the driver, and the runner steps the scene. With a
 * window open, the runner calls AfterFrame after a step, which draws and records the time since
 * the previous mark. StartPhase clears the figures and sets a new mark, so call it right before
 * the part to be measured.
 */
#include "BenchGame.h"

#include <SDL2/SDL.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>

#include "progress/Global.h"
#include "puzzle/GameMnager.h"
#include "scene/DriverHooks.h"
#include "scene/GameScene.h"

namespace {
double MsSince(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}
// CPU time of the calling thread, in ms.
double ThreadCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}
}  // namespace

BenchGame::BenchGame(const std::map<std::string, int>& ints, BenchWindow window) {
  // The process id keeps benches running at the same time in separate folders; leftovers under a
  // reused id are removed first.
  dir_ = std::filesystem::temp_directory_path() / ("quibbly-bench-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir_);
  std::filesystem::create_directories(dir_);
  store_ = std::make_unique<qe::SettingsStore>(dir_ / "settings.db");
  // The next gift a year away: no popup in the way.
  store_->SetString("dateTime", Global::EncodeMoment(std::chrono::system_clock::now() +
                                                     std::chrono::hours(24 * 365)));
  for (auto& [key, value] : ints) store_->SetInt(key, value);
  Global::ResetForTests();
  Global::SetStore(store_.get());
  scene_ = std::make_unique<qe::Scene>();
  Global::now = [s = scene_.get()] { return s->clock().Now(); };
  runner_ = std::make_unique<qe::HeadlessRunner>(*scene_, resources_);
  if (window.open) {
    qe::WindowOptions wo;
    wo.width = 720;
    wo.height = 1280;
    wo.software = window.software;
    wo.vsync = false;  // measure the work, not the display's pace
    window_ = std::make_unique<qe::SdlWindow>(*scene_, resources_, wo);
    if (!window_->ok()) {
      std::fprintf(stderr, "bench: no window: %s\n", window_->error().c_str());
      // Leaves ok_ false and driver_ null, so check ok() before calling Do, Find or SolveByTaps.
      return;
    }
  }
  BuildGameScene(*scene_, resources_);
  qe::ScriptDriver::Hooks hooks;
  hooks.state = [this] { return GameStateReport(*scene_); };
  hooks.target = GameTarget;
  driver_ = std::make_unique<qe::ScriptDriver>(*runner_, store_.get(), hooks, out_, err_);
  if (window_) {
    last_ = std::chrono::steady_clock::now();
    lastCpu_ = ThreadCpuMs();
    window_->DrawFrame();  // the window shows before the first step, as the game's does
    frames.Add(MsSince(last_), 0, ThreadCpuMs() - lastCpu_);
    runner_->SetAfterFrame([this] { AfterFrame(); });
  }
  // Marked again so that the setup above does not count towards the first stepped frame.
  last_ = std::chrono::steady_clock::now();
  lastCpu_ = ThreadCpuMs();
  ok_ = true;
}

// Takes things down in reverse order of use. The frame callback goes first because it draws
// through window_, then the driver, which was built on the runner and the store. Global holds a
// raw pointer to the store, so it is reset while the store still exists. The error_code overload
// keeps a failed removal from throwing out of the destructor.
BenchGame::~BenchGame() {
  if (runner_) runner_->SetAfterFrame(nullptr);
  driver_.reset();
  window_.reset();
  runner_.reset();
  scene_.reset();
  Global::ResetForTests();
  store_.reset();
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

void BenchGame::StartPhase() {
  frames.Reset();
  last_ = std::chrono::steady_clock::now();
  lastCpu_ = ThreadCpuMs();
}

void BenchGame::AfterFrame() {
  int draws = window_->DrawFrame();
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);  // the bench drives the input itself
  const double cpu = ThreadCpuMs();
  // The wall time runs from the end of the previous call, so it covers the scene step, the drawing
  // and the event pump. The mark is then taken after Add, leaving the bookkeeping out.
  frames.Add(MsSince(last_), draws, cpu - lastCpu_);
  last_ = std::chrono::steady_clock::now();
  lastCpu_ = cpu;
}

bool BenchGame::Do(const std::string& line) {
  std::string why;
  if (driver_->Execute(line, why)) return true;
  std::fprintf(stderr, "bench: '%s' failed: %s\n", line.c_str(), why.c_str());
  return false;
}

qe::Node* BenchGame::Find(const std::string& target) {
  std::string why;
  return driver_->Resolve(target, why);
}

bool BenchGame::SolveByTaps(double gap) {
  GameMnager* gm = GameMnager::instance;
  if (!gm || gm->answer.empty() || !gm->optionsContainer) {
    std::fprintf(stderr, "bench: no board to solve\n");
    return false;
  }
  // Marks the pool slots already tapped, so equal emojis use different ones. With a pool of A, B,
  // A and an answer of A, A, the first tap goes to slot 0 and the second to slot 2.
  std::vector<bool> used(gm->finishedListR.size(), false);
  for (const auto& block : gm->answer.at(0).blocks)
    for (const auto& e : block.emojis)
      for (int p = 0; p < int(gm->finishedListR.size()); ++p) {
        qe::Node* holder = gm->optionsContainer->child(p);
        // A holder without children has nothing to tap. An emoji that matches no slot is passed
        // over without failing.
        if (used[p] || gm->finishedListR[p] != e.emojiName || !holder || holder->childCount() == 0)
          continue;
        used[p] = true;
        if (!Do("click pool:" + std::to_string(p))) return false;
        runner_->Wait(gap);
        break;
      }
  return true;
}
