// The settings panel on the game scene: the back stack, the sound switch, the
// store and feedback links, and the credits.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/AudioChannel.h"
#include "engine/AudioListener.h"
#include "engine/Platform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "game_fixture.h"
#include "shell/SettingsPanel.h"
#include "shell/SoundManager.h"

namespace {

// Drives the settings panel as a player would, by button clicks and the back key, and reads the
// results from the scene, the menu's back stack and the audio listener. Open builds the game
// scene, redirects links into `opened_`, notes the stack depth and then activates the panel, so
// the tests can compare depths before and after. Anything a test stores in the settings must be
// written before Open, because the scene is built inside it. The link test needs no scene and
// calls the static helpers directly.
TEST(SettingsLinks, FeedbackMailEscapesAddressAndSubject) {
  EXPECT_EQ(SettingsPanel::FeedbackLink("help+me@quibbly.app", "Quibbly"),
            "mailto:help%2Bme%40quibbly.app?subject=Feedback%20on%20Quibbly");
  // Letters, digits and "-_.~" pass unchanged; everything else is escaped byte by byte, so é, two
  // bytes in UTF-8, becomes %C3%A9.
  EXPECT_EQ(SettingsPanel::EscapeURL("a-b_c.d~e f&g=h/é"), "a-b_c.d~e%20f%26g%3Dh%2F%C3%A9");
}

class Settings : public GameFixture {
 protected:
  void TearDown() override {
    // The listener volume is global and the switch test changes it, so it is put back for
    // whichever test comes next.
    qe::AudioListener::SetVolume(1);
    GameFixture::TearDown();
  }
  void Open() {
    Build();
    // Links are recorded in click order instead of being opened, and true reports success to the
    // caller.
    qe::Platform::Get().openUrl = [this](const std::string& url) {
      opened_.push_back(url);
      return true;
    };
    panel_ = Find("SettingsPanel");
    ASSERT_NE(panel_, nullptr);
    sp_ = panel_->GetComponent<SettingsPanel>();
    // Read while the panel is still inactive, so depth_ + 1 later means exactly one entry added by
    // the panel.
    depth_ = StackDepth();
    panel_->SetActive(true);
    runner_->Frame();
  }
  void Click(const char* name) {
    // The search starts at the panel, so a button of the same name elsewhere in the scene is not
    // clicked.
    qe::Node* n = panel_->FindDeep(name);
    ASSERT_NE(n, nullptr) << name;
    n->GetComponent<qe::Button>()->Click();
  }

  qe::Node* panel_ = nullptr;
  SettingsPanel* sp_ = nullptr;
  size_t depth_ = 0;
  std::vector<std::string> opened_;
};

TEST_F(Settings, TheBackKeyClosesItOnceAndRestoresTheStack) {
  Open();
  EXPECT_EQ(StackDepth(), depth_ + 1);
  BackKey();
  EXPECT_FALSE(panel_->activeSelf());
  EXPECT_EQ(StackDepth(), depth_);
  // A second round closes by button instead of key; ending at the same depth shows that neither
  // way leaves an entry behind or removes one too many.
  panel_->SetActive(true);
  runner_->Frame();
  Click("closeButton");
  EXPECT_FALSE(panel_->activeSelf());
  EXPECT_EQ(StackDepth(), depth_);
}

TEST_F(Settings, OpeningWithSoundOffShowsTheSwitchOff) {
  // Stored before Open, so the scene starts with sound already off.
  store_->SetInt("sounds", 0);
  Open();
  EXPECT_FALSE(sp_->soundToggle->isOn());
  EXPECT_EQ(sp_->soundTextObject->text, "Sound Off");
}

TEST_F(Settings, TheSwitchStartsMenuMusicAndSilencesEverything) {
  Open();
  SoundManager* sm = SoundManager::instance;
  sp_->soundToggle->SetIsOn(false);
  EXPECT_FALSE(Global::sounds);
  EXPECT_EQ(qe::AudioListener::volume(), 0);
  EXPECT_FALSE(sm->sources[0]->isPlaying());
  EXPECT_EQ(sp_->soundTextObject->text, "Sound Off");
  sp_->soundToggle->SetIsOn(true);
  EXPECT_TRUE(Global::sounds);
  EXPECT_EQ(qe::AudioListener::volume(), 1);
  ASSERT_TRUE(sm->sources[0]->isPlaying());
  const auto& menu = sm->menuMusicClip;
  // Any clip from the menu list will do; the test does not fix which one is chosen.
  EXPECT_NE(std::find(menu.begin(), menu.end(), sm->sources[0]->clip), menu.end());
  EXPECT_EQ(sp_->soundTextObject->text, "Sound On");
}

TEST_F(Settings, RateAndFeedbackOpenTheirLinks) {
  Open();
  Click("rateButton");
  Click("feedbackButton");
  ASSERT_EQ(opened_.size(), 2u);
  // The rest of the store link is left open; only the app's identifier has to appear in it.
  EXPECT_NE(opened_[0].find(qe::Platform::Get().packageIdentifier), std::string::npos) << opened_[0];
  EXPECT_EQ(opened_[1].rfind("mailto:", 0), 0u) << opened_[1];
  EXPECT_NE(opened_[1].find("?subject=Feedback%20on%20Quibbly"), std::string::npos) << opened_[1];
}

// The credits close back to the settings panel: one back entry at a time.
TEST_F(Settings, CreditsTakeThePanelsPlaceAndCloseBackToIt) {
  Open();
  qe::Node* credits = Find("CreditPanel");
  ASSERT_NE(credits, nullptr);
  Click("creditsButton");
  EXPECT_FALSE(panel_->activeSelf());
  EXPECT_TRUE(credits->activeSelf());
  // Still one entry above the start: the credits replace the panel's entry rather than stacking on
  // it, so each back key press closes one panel.
  EXPECT_EQ(StackDepth(), depth_ + 1);
  BackKey();
  EXPECT_FALSE(credits->activeSelf());
  EXPECT_TRUE(panel_->activeSelf());
  EXPECT_EQ(StackDepth(), depth_ + 1);
  BackKey();
  EXPECT_FALSE(panel_->activeSelf());
  EXPECT_EQ(StackDepth(), depth_);
}

}  // namespace
