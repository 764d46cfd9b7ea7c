// Walks every screen and popup of the contact-sheet scripts (tools/screens) at a
// phone portrait, a wide and a 4:3 window, and at each picture point checks the
// layout a player meets:
// - every button the player can reach is pressed where it is drawn: no other
//   button lies over it or overlaps it (a button inside another one is fine);
// - nothing to press lies under the ad banner or outside the window;
// - a label stays inside the face of its button, or inside its card;
// - the pool's cells sit inside its card, centred, and the card fits their rows.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

#include "LayoutProbe.h"
#include "engine/Clock.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/SettingsStore.h"
#include "engine/headless/HeadlessRunner.h"
#include "engine/headless/ScriptDriver.h"
#include "engine/sdl/OffscreenRenderer.h"
#include "progress/Global.h"
#include "scene/DriverHooks.h"
#include "scene/GameScene.h"
#include "services/AdManager.h"

namespace fs = std::filesystem;

namespace {

struct Case {
  std::string script;  // file name in the scripts folder
  int width, height;
};

std::string Name(const ::testing::TestParamInfo<Case>& info) {
  std::string s = fs::path(info.param.script).stem().string() + "_" + std::to_string(info.param.width) + "x" +
                  std::to_string(info.param.height);
  for (char& c : s)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return s;
}

std::vector<Case> Cases() {
  std::vector<std::string> scripts;
  for (auto& e : fs::directory_iterator(QUIBBLY_SCREEN_SCRIPTS))
    if (e.path().extension() == ".txt") scripts.push_back(e.path().filename().string());
  std::sort(scripts.begin(), scripts.end());
  std::vector<Case> out;
  for (auto& s : scripts)
    for (auto [w, h] : {std::pair{720, 1280}, {1280, 720}, {1024, 768}}) out.push_back({s, w, h});
  return out;
}

class ScreenLayout : public ::testing::TestWithParam<Case> {
 protected:
  fs::path dir = fs::temp_directory_path() / ("quibbly-layout-" + std::to_string(::getpid()));
  void SetUp() override { fs::create_directories(dir); }
  void TearDown() override {
    Global::ResetForTests();
    fs::remove_all(dir);
  }
};

TEST_P(ScreenLayout, ButtonsReachableAndLabelsInside) {
  const Case& c = GetParam();
  std::ifstream in(fs::path(QUIBBLY_SCREEN_SCRIPTS) / c.script);
  ASSERT_TRUE(in) << c.script;
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);

  qe::SettingsStore store(dir / "settings.db");
  qe::Resources resources(qe::Resources::DefaultRoot());
  qe::Scene scene;
  qe::Random::Shared().Seed(7);
  for (auto& l : lines) {
    if (l.rfind("#prefs ", 0) == 0) {
      std::ofstream(dir / "prefs.json") << l.substr(7);
      std::string err;
      ASSERT_TRUE(store.LoadJsonFile(dir / "prefs.json", &err)) << err;
    }
    if (l.rfind("#args --now ", 0) == 0) {
      qe::LocalDateTime t;
      ASSERT_TRUE(qe::Clock::ParseIso(l.substr(12).c_str(), t));
      scene.clock().SetNow(t);
    }
  }
  Global::ResetForTests();
  Global::SetStore(&store);
  Global::now = [&scene] { return scene.clock().Now(); };
  AdManager::Get().SetVideoAvailable(false);
  BuildGameScene(scene, resources);
  qe::HeadlessRunner runner(scene, resources, c.width, c.height);
  qe::OffscreenRenderer measure(resources, c.width, c.height);
  qe::ScriptDriver::Hooks hooks;
  hooks.state = [&scene] { return GameStateReport(scene); };
  hooks.target = GameTarget;
  hooks.set = [](const std::string& what, const std::string& value, std::string&) {
    if (what != "video") return what == "network";
    AdManager::Get().SetVideoAvailable(value == "on");
    return true;
  };
  std::ostringstream out, err;
  qe::ScriptDriver driver(runner, &store, hooks, out, err);
  int checked = 0;
  for (auto& l : lines) {
    if (l.rfind("screenshot @", 0) == 0) {
      ++checked;
      for (const std::string& fault : LayoutFaults(scene, measure.device()))
        ADD_FAILURE() << c.script << " " << l.substr(11) << " at " << c.width << "x" << c.height << ": " << fault;
      continue;
    }
    std::string why;
    ASSERT_TRUE(driver.Execute(l, why)) << c.script << ": " << l << ": " << why;
  }
  EXPECT_GT(checked, 0) << c.script << " has no picture point";
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreenLayout, ::testing::ValuesIn(Cases()), Name);

}  // namespace
