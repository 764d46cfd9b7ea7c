// The sound manager on its own node: effect channels and the dropped eighth
// effect, fades and the stop of a channel faded out, reuse of a faded channel,
// stopping by clip, and the music chosen for each stage and for a match.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/AudioChannel.h"
#include "engine/AudioListener.h"
#include "engine/Node.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "progress/Global.h"
#include "shell/SoundManager.h"

namespace {

// Steps a bare scene holding only a SoundManager at 60 frames a second and checks what its
// channels play and how loud. PlayClip returns a channel index, which the tests keep and hand to
// SetVolume or StopChannel, then read back through Ch. Fades advance only when Frames steps the
// scene, so a duration in seconds times 60 gives the frames it needs. Sound state in Global, the
// listener volume and SoundManager::isMultiplayer is shared by the whole process, so SetUp and
// TearDown reset it around each test.
constexpr double kFrame = 1.0 / 60;

class Sound : public ::testing::Test {
 protected:
  void SetUp() override {
    Global::ResetForTests();
    Global::sounds = true;
    qe::AudioListener::SetVolume(1);
    node_ = scene_.root()->AddChild("SoundManager");
    // The node stays inactive until the clips are loaded, so the component finds them when it is
    // activated.
    node_->SetActive(false);
    sm_ = node_->AddComponent<SoundManager>();
    sm_->LoadClips(resources_);
    node_->SetActive(true);
    // Without the packed sounds every test here would fail for an unrelated reason, so setup stops
    // with a clear message.
    ASSERT_TRUE(sm_->buttonClip.valid()) << "the packed sounds are missing";
  }
  void TearDown() override {
    // A static callback; left set, it would carry one test's match state into the next.
    SoundManager::isMultiplayer = nullptr;
    Global::ResetForTests();
    qe::AudioListener::SetVolume(1);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) scene_.Step(kFrame);
  }
  qe::AudioChannel* Ch(int i) const { return sm_->sources[i]; }

  // Members are destroyed in reverse order, so declared first the resources outlive the scene that
  // uses their clips.
  qe::Resources resources_{qe::Resources::DefaultRoot()};
  qe::Scene scene_;
  qe::Node* node_ = nullptr;
  SoundManager* sm_ = nullptr;
};

TEST_F(Sound, SevenEffectsPlayAndTheEighthIsDropped) {
  // Channel 0 is kept for music, so effects get 1 to 7 in order and -1 means that no channel was
  // free.
  for (int i = 1; i <= 7; ++i) EXPECT_EQ(sm_->PlayClip(sm_->popupClip, false), i);
  EXPECT_EQ(sm_->PlayClip(sm_->buttonClip, false), -1);
  EXPECT_FALSE(Ch(0)->isPlaying()) << "effects never take the music channel";
  sm_->StopChannel(3);
  EXPECT_EQ(sm_->PlayClip(sm_->buttonClip, false), 3) << "the first idle channel";
}

TEST_F(Sound, AFadeRunsLinearlyToItsTarget) {
  int i = sm_->PlayClip(sm_->menuMusicClip[0], true);
  // From 1 to 0.2 in one second: after 30 frames half of the 0.8 is gone, leaving 0.6. One frame
  // moves the volume by about 0.013, so the tolerance of 0.03 allows roughly two frames.
  sm_->SetVolume(i, 0.2f, 1);
  Frames(30);
  EXPECT_NEAR(Ch(i)->volume(), 0.6f, 0.03f);
  // 70 frames in total, past the 60 the fade takes, so the volume must rest exactly on its target
  // and not run beyond it.
  Frames(40);
  EXPECT_FLOAT_EQ(Ch(i)->volume(), 0.2f);
  EXPECT_TRUE(Ch(i)->isPlaying());
}

TEST_F(Sound, AChannelFadedToSilenceStops) {
  int i = sm_->PlayClip(sm_->menuMusicClip[0], true);
  sm_->SetVolume(i, 0, 2);
  Frames(60);
  EXPECT_NEAR(Ch(i)->volume(), 0.5f, 0.03f);
  EXPECT_TRUE(Ch(i)->isPlaying());
  // 125 frames against the 120 of a two-second fade; the channel was still playing at the halfway
  // point.
  Frames(65);
  EXPECT_FALSE(Ch(i)->isPlaying());
}

TEST_F(Sound, AFadedOutChannelPlaysItsNextSoundAtFullVolume) {
  int i = sm_->PlayClip(sm_->menuMusicClip[0], true);
  sm_->SetVolume(i, 0, 0.5f);
  Frames(40);
  ASSERT_FALSE(Ch(i)->isPlaying());
  // Getting the same index back shows that the silenced channel counts as idle again.
  EXPECT_EQ(sm_->PlayClip(sm_->popupClip, false), i);
  // Stepping on gives a leftover fade the chance to pull the volume down again, which must not
  // happen.
  Frames(2);
  EXPECT_FLOAT_EQ(Ch(i)->volume(), 1);
  EXPECT_TRUE(Ch(i)->isPlaying());
}

TEST_F(Sound, VolumeByClipReachesEveryChannelOfThatClip) {
  int a = sm_->PlayClip(sm_->menuMusicClip[0], true);
  int b = sm_->PlayClip(sm_->menuMusicClip[0], true);
  // A different clip as the control: it must keep full volume and go on playing.
  int other = sm_->PlayClip(sm_->menuMusicClip[1], true);
  // Without a duration the new volume is in place by the next frame.
  sm_->SetVolume(sm_->menuMusicClip[0], 0.3f);
  Frames(1);
  EXPECT_FLOAT_EQ(Ch(a)->volume(), 0.3f);
  EXPECT_FLOAT_EQ(Ch(b)->volume(), 0.3f);
  EXPECT_FLOAT_EQ(Ch(other)->volume(), 1);
  sm_->SetVolume(sm_->menuMusicClip[0], 0, 0.5f);
  Frames(40);
  EXPECT_FALSE(Ch(a)->isPlaying());
  EXPECT_FALSE(Ch(b)->isPlaying());
  EXPECT_TRUE(Ch(other)->isPlaying());
}

TEST_F(Sound, StopClipStopsOnlyThatClip) {
  int a = sm_->PlayClip(sm_->menuMusicClip[0], true);
  int b = sm_->PlayClip(sm_->menuMusicClip[1], true);
  sm_->StopClip(sm_->menuMusicClip[0]);
  EXPECT_FALSE(Ch(a)->isPlaying());
  EXPECT_TRUE(Ch(b)->isPlaying());
}

TEST_F(Sound, ASceneLoadEndsOneShotEffectsButNotLoops) {
  int shot = sm_->PlayClip(sm_->stageUnlockedClip, false);
  int loop = sm_->PlayClip(sm_->menuMusicClip[0], true);
  // Both channels are busy here, and only the loop flag passed to PlayClip separates the one that
  // stops from the one that stays.
  sm_->OnSceneLoaded();
  EXPECT_FALSE(Ch(shot)->isPlaying());
  EXPECT_TRUE(Ch(loop)->isPlaying());
}

// Used where any track of a list is acceptable, so the tests do not depend on which one is picked.
bool Holds(const std::vector<qe::AudioClip>& clips, const qe::AudioClip& c) {
  return std::find(clips.begin(), clips.end(), c) != clips.end();
}

TEST_F(Sound, GameMusicFollowsTheStage) {
  struct Case {
    int stage;
    bool match;
    // A pointer to member lets the table name a clip list before a manager exists; `sm_->*c.clips`
    // reads it from the manager under test.
    std::vector<qe::AudioClip> SoundManager::*clips;  // null: the match track
  };
  // Stages 3 and 4 mark the change from the first list to the second. A match replaces both with
  // the match track, but stage 11 keeps its own list even in a match.
  const Case cases[] = {
      {0, false, &SoundManager::gameMusicClips},     {3, false, &SoundManager::gameMusicClips},
      {4, false, &SoundManager::stage2MusicClips},   {5, false, &SoundManager::stage3MusicClips},
      {11, false, &SoundManager::HalloweenMusicClips}, {11, true, &SoundManager::HalloweenMusicClips},
      {3, true, nullptr},                              {4, true, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("stage " + std::to_string(c.stage) + (c.match ? " in a match" : ""));
    Global::stageNumber = c.stage;
    SoundManager::isMultiplayer = [m = c.match] { return m; };
    // Ends the previous case's track, so what plays afterwards was started by this case.
    sm_->StopMusic();
    sm_->PlayGameMusic();
    ASSERT_TRUE(Ch(0)->isPlaying());
    EXPECT_TRUE(Ch(0)->loop);
    if (c.clips) EXPECT_TRUE(Holds(sm_->*c.clips, Ch(0)->clip)) << Ch(0)->clip.name();
    else EXPECT_EQ(Ch(0)->clip, sm_->multiplayerBg) << Ch(0)->clip.name();
  }
}

TEST_F(Sound, StartedWithSoundOffNoMusicPlaysAndEffectsAreSilent) {
  // Set before the second manager is activated; the one from SetUp already started with sound on
  // and cannot show this.
  Global::sounds = false;
  qe::Node* other = scene_.root()->AddChild("SoundManagerOff");
  other->SetActive(false);
  auto* off = other->AddComponent<SoundManager>();
  off->LoadClips(resources_);
  other->SetActive(true);
  EXPECT_EQ(qe::AudioListener::volume(), 0);
  off->PlayMenuMusic();
  off->PlayGameMusic();
  EXPECT_FALSE(off->sources[0]->isPlaying());
  // A positive index means that the effect was given a channel although the listener volume is 0.
  EXPECT_GT(off->PlayClip(off->buttonClip, false), 0) << "effects are silenced by the listener only";
}

}  // namespace
