#pragma once
// One run of the real game scene on a data folder, driven the way the script
// driver drives it, for whole-game scenarios in one process.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>

#include "engine/Clock.h"
#include "engine/Node.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/SettingsStore.h"
#include "engine/headless/HeadlessRunner.h"
#include "engine/headless/ScriptDriver.h"
#include "progress/Global.h"
#include "puzzle/GameMnager.h"
#include "scene/DriverHooks.h"
#include "scene/GameScene.h"

namespace scenario {

namespace fs = std::filesystem;
using nlohmann::json;

// One run of the game on a data folder, driven like the script driver drives it.
class Session {
 public:
  // `prefs` go into the settings store and `now` (YYYY-MM-DDTHH:MM:SS) sets the
  // local time before the scene is built, like --prefs and --now.
  explicit Session(const fs::path& dir, const json& prefs = json::object(), const std::string& now = "")
      : store_(dir / "settings.db") {
    Global::ResetForTests();
    if (!prefs.empty()) store_.LoadJson(prefs, nullptr);
    qe::LocalDateTime t;
    if (!now.empty() && qe::Clock::ParseIso(now.c_str(), t)) scene_.clock().SetNow(t);
    Global::SetStore(&store_);
    Global::now = [this] { return scene_.clock().Now(); };
    runner_ = std::make_unique<qe::HeadlessRunner>(scene_, resources_);
    BuildGameScene(scene_, resources_);
    qe::ScriptDriver::Hooks hooks;
    hooks.state = [this] { return GameStateReport(scene_); };
    hooks.target = GameTarget;
    hooks.quit = [this] { Global::SaveData(); store_.Save(); };
    driver_ = std::make_unique<qe::ScriptDriver>(*runner_, &store_, hooks, out_, err_);
  }
  ~Session() { Global::ResetForTests(); }

  void Do(const std::string& line) {
    std::string why;
    ASSERT_TRUE(driver_->Execute(line, why)) << line << ": " << why;
  }
  json State() { return GameStateReport(scene_); }
  void Wait(double s) { runner_->Wait(s); }

  // Steps frames until pred holds (at most `seconds` of game time).
  bool WaitFor(const std::function<bool()>& pred, double seconds) {
    for (int i = 0; i < int(seconds * 60); ++i) {
      if (pred()) return true;
      runner_->Frame();
    }
    return pred();
  }
  json Popup(const std::string& cls) {
    json st = State();
    for (auto& p : st["popups"])
      if (p["class"] == cls) return p;
    return nullptr;
  }
  // Presses the named (or first) button of a visible popup.
  void Press(const json& popup, const std::string& button = "") {
    for (auto& b : popup["buttons"])
      if (button.empty() || b["name"] == button) {
        Do("click " + popup["class"].get<std::string>() + "/" + b["name"].get<std::string>());
        return;
      }
    FAIL() << "no button " << button << " on " << popup;
  }
  // Taps the first answer's emojis from the pool in answer order.
  void SolveByTaps() {
    GameMnager* gm = GameMnager::instance;
    ASSERT_TRUE(gm);
    ASSERT_FALSE(gm->answer.empty());
    std::set<int> used;
    for (const auto& block : gm->answer[0].blocks)
      for (const auto& e : block.emojis)
        for (int p = 0; p < int(gm->finishedListR.size()); ++p) {
          if (used.count(p) || gm->finishedListR[p] != e.emojiName) continue;
          used.insert(p);
          Do("click pool:" + std::to_string(p));
          Wait(0.6);
          break;
        }
  }
  bool Visible(const std::string& name) {
    qe::Node* n = scene_.Find(name, true);
    return n && n->activeInHierarchy();
  }
  bool BoardReady() {
    GameMnager* gm = GameMnager::instance;
    return gm && gm->node()->activeInHierarchy() && !gm->answerBlocks.empty() && !gm->isTutorialON &&
           gm->time > 1.2f;
  }
  qe::SettingsStore& store() { return store_; }

 private:
  qe::Resources resources_{qe::Resources::DefaultRoot()};
  qe::SettingsStore store_;
  qe::Scene scene_;
  std::unique_ptr<qe::HeadlessRunner> runner_;
  std::unique_ptr<qe::ScriptDriver> driver_;
  std::ostringstream out_, err_;
};

// A fresh folder for this process (and `name`, for several in one process).
inline fs::path TempDir(const std::string& name = "") {
  fs::path d = fs::temp_directory_path() / ("quibbly-scenario-" + std::to_string(::getpid()) + name);
  fs::remove_all(d);
  fs::create_directories(d);
  return d;
}

}  // namespace scenario
