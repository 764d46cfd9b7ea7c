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
#include <fstream>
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
#include "ScriptedProcess.h"

#include <nlohmann/json.hpp>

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

// The first answer's emoji names of level 1, read from a game in this process.
std::vector<std::string> LevelOneAnswer() {
  Game g;
  MenuManager::instance->ChangeState(GameState::Game);
  GameMnager* gm = GameMnager::instance;
  Global::stageNumber = 0;
  Global::levelNumber[0] = 1;
  gm->StartGame();
  for (int f = 0; f < 200 && gm->answerBlocks.empty(); ++f) g.runner->Frame();
  std::vector<std::string> names;
  if (!gm->answer.empty())
    for (const auto& block : gm->answer[0].blocks)
      for (const auto& e : block.emojis) names.push_back(e.emojiName);
  return names;
}

// Level 1 played by a whole game process, `quibbly --headless --script -`, from
// its start (loading, scene, settings) to its exit after the level end, against
// the game time its script runs.
void WholeProcessLevel(const std::vector<std::string>& answer) {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "quibbly-bench-process";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "prefs.json") << R"({"dateTime": "662380416000000000", "TotalSpinsLeft": 1})";
  auto t0 = Clock::now();
  // --offline: the figure is the game's own, whatever server happens to listen on this machine.
  ScriptedProcess game({QUIBBLY_BIN, "--headless", "--offline", "--seed", "11", "--data-dir", (dir / "data").string(),
                        "--prefs", (dir / "prefs.json").string(), "--script", "-"});
  double simulated = 0;
  auto send = [&](const std::string& line, double seconds) {
    game.Send(line);
    simulated += seconds;
  };
  send("wait 0.5", 0.5);
  send("click playButton", 2.0 / 60);
  send("wait 0.5", 0.5);
  send("click stage:0", 2.0 / 60);
  send("wait 3.5", 3.5);
  send("click tutorialObject/closeButton", 2.0 / 60);
  send("wait 0.3", 0.3);
  send("state", 0);
  nlohmann::json state = nlohmann::json::parse(game.ReadJsonLine(), nullptr, false);
  std::vector<std::string> pool;
  if (state.is_object() && state["game"]["pool"].is_array())
    for (auto& p : state["game"]["pool"]) pool.push_back(p.is_string() ? p.get<std::string>() : "");
  std::vector<bool> used(pool.size(), false);
  for (const auto& name : answer)
    for (size_t p = 0; p < pool.size(); ++p)
      if (!used[p] && pool[p] == name) {
        used[p] = true;
        send("click pool:" + std::to_string(p), 2.0 / 60);
        send("wait 0.6", 0.6);
        break;
      }
  send("wait 2.5", 2.5);
  send("state", 0);
  state = nlohmann::json::parse(game.ReadJsonLine(), nullptr, false);
  send("quit", 0);
  int code = game.Wait();
  double wall = std::chrono::duration<double>(Clock::now() - t0).count();
  int gameState = state.is_object() ? state.value("gameState", -1) : -1;
  std::printf("Whole level 1, whole process from its start: exit %d, game state %d, %.2f s of play in %.1f ms wall: "
              "%.0fx real time\n",
              code, gameState, simulated, wall * 1000, simulated / wall);
  std::filesystem::remove_all(dir);
}

// Plays level 1 from a new game: the scene built, Play on the menu, the first
// stage in the stage list, the how-to-play panel closed, a tap per answer emoji,
// the level end to the result. Prints the speed with and without the start.
void WholeLevel() {
  auto t0 = Clock::now();
  Game g;
  double startWall = std::chrono::duration<double>(Clock::now() - t0).count();
  double simulated = g.scene->clock().time();
  qe::ScriptDriver::Hooks hooks;
  hooks.target = GameTarget;
  std::ostringstream out, err;
  qe::ScriptDriver driver(*g.runner, g.store.get(), hooks, out, err);
  std::string why;
  auto play = [&](const std::string& line) {
    if (!driver.Execute(line, why)) std::fprintf(stderr, "bench_puzzle: '%s': %s\n", line.c_str(), why.c_str());
  };
  auto t1 = Clock::now();
  play("click playButton");
  play("wait 0.5");
  play("click stage:0");
  play("wait 3.5");
  if (driver.Resolve("tutorialObject/closeButton", why)) play("click tutorialObject/closeButton");
  play("wait 0.3");
  GameMnager* gm = GameMnager::instance;
  if (!gm || gm->answer.empty()) {
    std::fprintf(stderr, "bench_puzzle: no board after entering the first stage\n");
    return;
  }
  // Tap each emoji of the first answer from the pool, then wait for the result.
  for (const auto& block : gm->answer.at(0).blocks)
    for (const auto& e : block.emojis)
      for (int p = 0; p < int(gm->finishedListR.size()); ++p) {
        qe::Node* holder = gm->optionsContainer->child(p);
        if (gm->finishedListR[p] != e.emojiName || holder->childCount() == 0) continue;
        play("click pool:" + std::to_string(p));
        play("wait 0.6");
        break;
      }
  play("wait 2.5");
  double playWall = std::chrono::duration<double>(Clock::now() - t1).count();
  double wall = startWall + playWall;
  simulated = g.scene->clock().time() - simulated;
  std::printf("Whole level 1 by script: game state %d, %.2f s of play; start (scene built) %.1f ms, play %.1f ms: "
              "%.0fx real time including the start, %.0fx without\n",
              int(MenuManager::instance->gameState), simulated, startWall * 1000, playWall * 1000,
              simulated / wall, simulated / playWall);
}
}  // namespace

int main() {
  StartGameWork();
  for (int i = 0; i < 3; ++i) WholeLevel();
  std::vector<std::string> answer = LevelOneAnswer();
  for (int i = 0; i < 5; ++i) WholeProcessLevel(answer);
  return 0;
}
