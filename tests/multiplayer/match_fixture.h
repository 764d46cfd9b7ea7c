/*
 * Builds a full game per test, then lets the test act through script commands and raw peer
 * messages and read the outcome from a JSON state report. Game time moves when the runner is
 * stepped, by Wait or by the frames that Until runs, so tests step between a peer's message and
 * the check on it. Global's clock, the transport factory and the forced network state are
 * process-wide: Begin installs them and TearDown undoes them for the next test.
 */
#pragma once
// One game on the real scene and the headless runner, with its room client wired
// to the room rules in this process. Raw peers play the other devices.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <sstream>

#include "InProcessRooms.h"
#include "engine/Platform.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/SettingsStore.h"
#include "engine/headless/HeadlessRunner.h"
#include "engine/headless/ScriptDriver.h"
#include "multiplayer/Launcher.h"
#include "multiplayer/MultiplayerGameManager.h"
#include "progress/Global.h"
#include "puzzle/GameMnager.h"
#include "scene/DriverHooks.h"
#include "scene/GameScene.h"
#include "services/RoomClient.h"

namespace mptest {

namespace fs = std::filesystem;

class MatchTest : public ::testing::Test {
 protected:
  // A guest who has played before: identity stored, welcome note seen, no gift
  // or wheel in the way.
  void SetUp() override { Begin(); }
  void TearDown() override {
    Global::ResetForTests();
    // The factory is a lambda that captures this fixture, so it must not outlive it.
    RoomClient::makeTransport = nullptr;
    qe::Platform::Get().ForceNetwork(std::nullopt);
  }

  // prefs runs after the default settings are stored and before the scene is built, so a test can
  // override a stored value in time for the game's start.
  void Begin(rooms::RoomPolicy policy = {}, rooms::ServiceLimits limits = {},
             const std::function<void(qe::SettingsStore&)>& prefs = nullptr) {
    // Teardown goes against the dependencies: the driver refers to the runner and the store, the
    // runner to the scene, and the pump inside the scene to the rooms.
    driver_.reset();
    runner_.reset();
    scene_.reset();  // a second Begin replaces the whole game
    // Global was handed a raw pointer to the store, so it is reset before the store goes.
    Global::ResetForTests();
    store_.reset();
    rooms_.reset();
    dir_ = fs::temp_directory_path() / ("quibbly-mp-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // An earlier Begin in the same test used the same folder. Removing it, with the store already
    // closed, gives the new store an empty file.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    rooms_ = std::make_unique<InProcessRooms>(policy, limits);
    store_ = std::make_unique<qe::SettingsStore>(dir_ / "settings.db");
    store_->SetString("dateTime", "662380416000000000");
    store_->SetInt("TotalSpinsLeft", 1);
    store_->SetString("playerCredentials", "INGLogin");
    store_->SetString("Userid", "ING$3");
    store_->SetString("UserName", "Ann Leeds");
    Global::ResetForTests();
    Global::SetStore(store_.get());
    scene_ = std::make_unique<qe::Scene>();
    // A fixed start date keeps results independent of the day the tests run.
    scene_->clock().SetNow(qe::LocalDateTime{2026, 12, 24, 10, 0, 0});
    store_->SetString("MultiplayerdateTime", Global::EncodeMoment(scene_->clock().Now()));
    if (prefs) prefs(*store_);
    // Global reads the scene's clock, so its idea of now moves with the frames and not with the
    // wall clock.
    Global::now = [this] { return scene_->clock().Now(); };
    qe::Platform::Get().ForceNetwork(true);
    // Each transport the game asks for leads to the same rooms object, so a reconnect finds its
    // old room there.
    RoomClient::makeTransport = [this] { return std::make_unique<LoopbackTransport>(*rooms_); };
    runner_ = std::make_unique<qe::HeadlessRunner>(*scene_, resources_, width_, height_);
    BuildGameScene(*scene_, resources_);
    scene_->root()->AddChild("roomsPump")->AddComponent<RoomsPump>(*rooms_);
    qe::ScriptDriver::Hooks hooks;
    hooks.state = [this] { return GameStateReport(*scene_); };
    hooks.target = GameTarget;
    driver_ = std::make_unique<qe::ScriptDriver>(*runner_, store_.get(), hooks, out_, err_);
    runner_->Wait(0.5);
  }
  ~MatchTest() override { fs::remove_all(dir_); }

  // A failed assertion returns from Do alone; the calling test records the failure and goes on.
  void Do(const std::string& line) {
    std::string why;
    ASSERT_TRUE(driver_->Execute(line, why)) << line << ": " << why;
  }
  json State() { return GameStateReport(*scene_); }
  json Mp() { return State()["multiplayer"]; }
  void Wait(double s) { runner_->Wait(s); }
  double Time() { return scene_->clock().time(); }
  // Counts 60 frames to the second and tests pred before each one, then once more after the last.
  // Until(pred, 1.5) runs at most 90 frames and stops early once pred holds.
  bool Until(const std::function<bool()>& pred, double seconds) {
    for (int i = 0; i < int(seconds * 60); ++i) {
      if (pred()) return true;
      runner_->Frame();
    }
    return pred();
  }
  json Popup(const std::string& cls) {
    // State returns a temporary, so a named copy keeps the popups alive while the loop refers into
    // them.
    json st = State();
    for (auto& p : st["popups"])
      if (p["class"] == cls) return p;
    return nullptr;
  }
  std::vector<std::string> Panels() { return State()["panels"].get<std::vector<std::string>>(); }
  bool Showing(const std::string& panel) {
    auto p = Panels();
    return std::find(p.begin(), p.end(), panel) != p.end();
  }
  // The game's room, once it sits in one.
  std::string RoomId() {
    json r = Mp()["room"];
    return r.is_null() ? "" : r["id"].get<std::string>();
  }
  // Presses the mode's button and waits until the game sits in a room.
  void EnterRoom() {
    Do("click multiplayerButton");
    ASSERT_TRUE(Until([&] { return !RoomId().empty(); }, 12)) << "no room";
  }
  // A raw peer that joins the game's open room; returns its connection.
  rooms::ConnId PeerJoins(const std::string& name, int avatar = 5) {
    rooms::ConnId p = rooms_->Peer(name, avatar);
    rooms_->FromPeer(p, {{"t", "joinRoom"}, {"req", 1}, {"room", RoomId()}});
    rooms_->FromPeer(p, {{"t", "instantiate"}, {"req", 2}, {"prefab", "Player"}});
    return p;
  }
  // Finds the object by request number 2, which PeerJoins uses for its instantiate message. A
  // spawn without a request number counts as 0 and is passed over; 0 is returned if there is no
  // match.
  int PeerView(rooms::ConnId p) {
    for (const auto& s : rooms_->Received(p, "spawned"))
      if (s.value("req", 0) == 2) return s["view"].get<int>();
    return 0;
  }
  // rank is the total solved so far, not a step, and level follows from it: rank 4 sends 0.4. Call
  // it with 1, 2, 3 in turn and about a second apart, because the room rules refuse a jump of two
  // or a solve 0.2 s after the last.
  void PeerSolves(rooms::ConnId p, int rank) {
    rooms_->FromPeer(p, {{"t", "state"},
                         {"view", PeerView(p)},
                         {"d", {{"level", rank / 10.0f}, {"myimage", "ING$5"}, {"playerName", "x"}, {"myRank", rank}}}});
  }
  // Solves the level on the board by tapping its first answer's emojis.
  bool SolveLevel() {
    GameMnager* gm = GameMnager::instance;
    // After a solved level this waits for the next board to be ready. Without a game manager the
    // wait runs out and the result is false.
    if (!Until([&] { return gm && gm->node()->activeInHierarchy() && !gm->answerBlocks.empty() && gm->time > 1.2f && !gm->isGameOver; }, 10))
      return false;
    // Pool positions already tapped. An answer that needs one emoji twice, with copies at 2 and 7,
    // takes 2 first and then 7.
    std::set<int> used;
    for (const auto& block : gm->answer[0].blocks)
      for (const auto& e : block.emojis)
        for (int p = 0; p < int(gm->finishedListR.size()); ++p) {
          if (used.count(p) || gm->finishedListR[p] != e.emojiName) continue;
          used.insert(p);
          std::string why;
          if (!driver_->Execute("click pool:" + std::to_string(p), why)) return false;
          Wait(0.6);
          break;
        }
    return Until([&] { return gm->isGameOver; }, 3);
  }
  json Player(const std::string& name) {
    json mp = Mp();
    for (auto& p : mp["players"])
      if (p["name"] == name) return p;
    return nullptr;
  }

  int width_ = 720, height_ = 1280;
  fs::path dir_;
  qe::Resources resources_{qe::Resources::DefaultRoot()};
  // Members are destroyed from the bottom up, so the driver, runner and scene go before the store
  // and the rooms they refer to.
  std::unique_ptr<InProcessRooms> rooms_;
  std::unique_ptr<qe::SettingsStore> store_;
  std::unique_ptr<qe::Scene> scene_;
  std::unique_ptr<qe::HeadlessRunner> runner_;
  std::unique_ptr<qe::ScriptDriver> driver_;
  std::ostringstream out_, err_;
};

}  // namespace mptest
