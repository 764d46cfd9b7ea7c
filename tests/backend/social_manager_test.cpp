// The social controllers in-process, where a whole game cannot reach: two
// presses of the post button within one frame take one screenshot (and are
// both counted), and the invite window's boxes (select-all follows the
// player's clicks; a row cleared by hand unticks select-all only; a login as
// someone else rebuilds the rows).
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <unistd.h>

#include "engine/Node.h"
#include "engine/Platform.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/headless/HeadlessRunner.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "services/AnalyticsManager.h"
#include "services/InviteFriends.h"
#include "services/SocialManager.h"

namespace {

using nlohmann::json;

struct SocialControllers : ::testing::Test {
  qe::Resources resources{qe::Resources::DefaultRoot()};
  qe::Scene scene;
  qe::HeadlessRunner runner{scene, resources, 360, 640};
  // Per process: ctest runs this suite's tests side by side.
  std::string dir = ::testing::TempDir() + "quibbly-social-manager-" + std::to_string(::getpid());

  void SetUp() override {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    qe::Platform::Get().dataDir = dir;
    SocialClient::Get().Reset();
    GameStateManager::InvitableFriends.clear();
    AnalyticsManager::StartIn(dir + "/analytics");
  }
  void TearDown() override {
    AnalyticsManager::Stop();
    qe::Platform::Get().captureScreen = nullptr;
    qe::Platform::Get().dataDir.clear();
    std::filesystem::remove_all(dir);
  }
  int AppEvents(const std::string& param) {
    AnalyticsManager::Flush();
    std::ifstream in(dir + "/analytics/app_analytics.jsonl");
    int n = 0;
    for (std::string line; std::getline(in, line);)
      if (json::parse(line, nullptr, false).value("param", "") == param) ++n;
    return n;
  }
  // An invite window like the scene's: rows with a "name" text and a "toggle" box.
  InviteFriends* Window() {
    qe::Node* window = scene.root()->AddChild("friendsWindow");
    window->SetActive(false);
    auto* invite = window->AddComponent<InviteFriends>();
    invite->selectAllToggle = window->AddChild("selectAllToggle")->AddComponent<qe::Toggle>();
    invite->selectAllToggle->onValueChanged.push_back([invite](bool) { invite->ToggleSelectAll(); });
    invite->friendsconentTrans = window->AddChild("list");
    qe::Node* row = window->AddChild("row");
    row->AddChild("name")->AddComponent<qe::Text>();
    row->AddChild("toggle")->AddComponent<qe::Toggle>();
    row->AddChild("picture");
    row->SetActive(false);
    invite->userPrefab = row;
    return invite;
  }
};

TEST_F(SocialControllers, TwoPressesInOneFrameTakeOneScreenshot) {
  int captures = 0;
  qe::Platform::Get().captureScreen = [&](const std::filesystem::path& png) {
    ++captures;
    std::ofstream(png, std::ios::binary) << "\x89PNG";
    return true;
  };
  qe::Node* owner = scene.root()->AddChild("SocialManager");
  auto* sm = owner->AddComponent<SocialManager>();
  sm->sharePanel = scene.root()->AddChild("sharePanel");
  sm->sharePanel->SetActive(false);
  runner.Frame();
  sm->PostScreenshot();
  sm->PostScreenshot();
  EXPECT_TRUE(sm->posting);
  runner.Frame();
  EXPECT_EQ(captures, 1);
  EXPECT_FALSE(sm->posting);
  EXPECT_TRUE(sm->sharePanel->activeSelf());
  EXPECT_EQ(AppEvents("AskFriend"), 2);
  sm->PostScreenshot();  // a later press captures again
  runner.Frame();
  EXPECT_EQ(captures, 2);
}

TEST_F(SocialControllers, SelectAllFollowsClicksAndRowsFollowTheLogin) {
  GameStateManager::InvitableFriends = {{{"id", "43"}, {"first_name", "Bob"}}, {{"id", "44"}, {"first_name", "Cid"}},
                                        {{"id", "45"}, {"first_name", "Dan"}}};
  InviteFriends* invite = Window();
  invite->node()->SetActive(true);
  runner.Frame();
  ASSERT_EQ(invite->toggleList.size(), 3u);
  for (auto* t : invite->toggleList) EXPECT_TRUE(t->isOn());
  EXPECT_TRUE(invite->selectAllToggle->isOn());
  // A row cleared by hand unticks select-all and leaves the other rows.
  invite->toggleList[1]->SetIsOn(false);
  EXPECT_FALSE(invite->selectAllToggle->isOn());
  EXPECT_TRUE(invite->toggleList[0]->isOn());
  EXPECT_TRUE(invite->toggleList[2]->isOn());
  // A click on select-all ticks every row; another clears them all.
  invite->selectAllToggle->SetIsOn(true);
  for (auto* t : invite->toggleList) EXPECT_TRUE(t->isOn());
  invite->selectAllToggle->SetIsOn(false);
  for (auto* t : invite->toggleList) EXPECT_FALSE(t->isOn());
  // Opening the window again starts with everyone ticked.
  invite->node()->SetActive(false);
  invite->node()->SetActive(true);
  for (auto* t : invite->toggleList) EXPECT_TRUE(t->isOn());
  // Another player's friends replace the rows.
  GameStateManager::InvitableFriends = {{{"id", "50"}, {"first_name", "Zoe"}}};
  invite->Clear();
  runner.Frame();
  ASSERT_EQ(invite->toggleList.size(), 1u);
  EXPECT_EQ(invite->toggleList[0]->node()->parent()->FindDeep("name")->GetComponent<qe::Text>()->text, "Zoe");
}

}  // namespace
