// bench_puzzle: prints figures for
//  (1) StartGame's work: the StartGame call (read and parse the level file, reset
//      the board) plus the one frame in which the board is built, over 300 levels;
//  (2) one whole level played headless through the script driver, as game
//      seconds simulated per wall second.
// Needs the built resources (QUIBBLY_RESOURCES, set by bench/run.sh).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <vector>

#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/SettingsStore.h"
#include "engine/headless/HeadlessRunner.h"
#include "engine/headless/ScriptDriver.h"
#include "progress/Global.h"
#include "puzzle/GameMnager.h"
#include "scene/DriverHooks.h"
#include "scene/GameScene.h"
#include "shell/MenuManager.h"

namespace {
using Clock = std::chrono::steady_clock;
double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, size_t(p * (v.size() - 1) + 0.5))];
}

struct Game {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "quibbly-bench-puzzle";
  qe::Resources resources{qe::Resources::DefaultRoot()};
  std::unique_ptr<qe::SettingsStore> store;
  std::unique_ptr<qe::Scene> scene;
  std::unique_ptr<qe::HeadlessRunner> runner;
  Game() {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    store = std::make_unique<qe::SettingsStore>(dir / "settings.db");
    // The next gift a year away: no popup in the way.
    store->SetString("dateTime", Global::EncodeMoment(std::chrono::system_clock::now() + std::chrono::hours(24 * 365)));
    Global::ResetForTests();
    Global::SetStore(store.get());
    scene = std::make_unique<qe::Scene>();
    Global::now = [s = scene.get()] { return s->clock().Now(); };
    runner = std::make_unique<qe::HeadlessRunner>(*scene, resources);
    BuildGameScene(*scene, resources);
    runner->Frames(2);
  }
  ~Game() { std::filesystem::remove_all(dir); }
};

void StartGameWork() {
  Game g;
  MenuManager::instance->ChangeState(GameState::Game);
  GameMnager* gm = GameMnager::instance;
  std::vector<double> totals;
  for (int i = 0; i < 300; ++i) {
    Global::stageNumber = i % 14;
    Global::levelNumber[Global::stageNumber] = 1 + (i * 7) % 100;
    auto t0 = Clock::now();
    gm->StartGame();
    double start = Ms(Clock::now() - t0);
    double build = 0;
    for (int f = 0; f < 200 && gm->answerBlocks.empty(); ++f) {
      auto f0 = Clock::now();
      g.runner->Frame();
      if (!gm->answerBlocks.empty()) build = Ms(Clock::now() - f0);
    }
    totals.push_back(start + build);
  }
  double sum = 0;
  for (double t : totals) sum += t;
  std::printf("StartGame work (call + board-building frame), %zu levels: mean %.3f ms, p50 %.3f ms, p99 %.3f ms, max %.3f ms\n",
              totals.size(), sum / totals.size(), Percentile(totals, 0.5), Percentile(totals, 0.99),
              *std::max_element(totals.begin(), totals.end()));
}

void WholeLevel() {
  Game g;
  qe::ScriptDriver::Hooks hooks;
  hooks.target = GameTarget;
  std::ostringstream out, err;
  qe::ScriptDriver driver(*g.runner, g.store.get(), hooks, out, err);
  std::string why;
  auto t0 = Clock::now();
  double simulated = g.scene->clock().time();
  driver.Execute("click playButton", why);
  driver.Execute("wait 2.5", why);
  GameMnager* gm = GameMnager::instance;
  // Tap each emoji of the first answer from the pool, then wait for the result.
  for (const auto& block : gm->answer.at(0).blocks)
    for (const auto& e : block.emojis)
      for (int p = 0; p < int(gm->finishedListR.size()); ++p) {
        qe::Node* holder = gm->optionsContainer->child(p);
        if (gm->finishedListR[p] != e.emojiName || holder->childCount() == 0) continue;
        driver.Execute("click pool:" + std::to_string(p), why);
        driver.Execute("wait 0.6", why);
        break;
      }
  driver.Execute("wait 2.5", why);
  double wall = std::chrono::duration<double>(Clock::now() - t0).count();
  simulated = g.scene->clock().time() - simulated;
  std::printf("Whole level 1 by script: game state %d, %.2f s of play simulated in %.1f ms wall: %.0fx real time\n",
              int(MenuManager::instance->gameState), simulated, wall * 1000, simulated / wall);
}
}  // namespace

int main() {
  StartGameWork();
  WholeLevel();
  return 0;
}
