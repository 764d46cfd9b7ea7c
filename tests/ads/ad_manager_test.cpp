// The rewarded-video rules of the ad controller, with the screens' parts of
// the rewards replaced by recorders.
#include <gtest/gtest.h>

#include <optional>

#include "analytics_log.h"
#include "engine/AudioListener.h"
#include "engine/Platform.h"
#include "engine/SettingsStore.h"
#include "progress/Global.h"
#include "services/AdManager.h"

namespace {

using Reward = AdManager::RewardType;

// Gives each test a fresh store, event log and controller with the network up and a video ready;
// the callbacks only count or record. The members depend on each other in order: the store's file
// is named after the log folder, so analytics has to be declared first.
struct Ads : ::testing::Test {
  AnalyticsLog analytics{::testing::UnitTest::GetInstance()->current_test_info()->name()};
  std::filesystem::path storeFile = analytics.dir.parent_path() / (analytics.dir.filename().string() + ".db");
  qe::SettingsStore store{storeFile};
  AdManager ads;
  int videos = 0, coins = 0, retries = 0, hints = 0, spins = 0;
  std::string popupTitle, popupText, toast;

  void SetUp() override {
    Global::ResetForTests();
    // Global is process-wide, so it is cleared, pointed at this test's store and only then loaded.
    Global::SetStore(&store);
    Global::EnsureLoaded();
    qe::Platform::Get().ForceNetwork(true);
    ads.SetVideoAvailable(true);
    ads.showVideo = [this](const std::string& placement) {
      EXPECT_EQ(placement, "RewardedAd");
      ++videos;
    };
    ads.showNetworkFailure = [this](const std::string& t, const std::string& x) { popupTitle = t, popupText = x; };
    ads.showToast = [this](const std::string& t, float seconds) {
      toast = t;
      EXPECT_EQ(seconds, 2);
    };
    ads.onCoinReward = [this] { ++coins; };
    ads.onRetryReward = [this] { ++retries; };
    ads.onHintReward = [this] { ++hints; };
    ads.onSpinReward = [this] { ++spins; };
  }
  void TearDown() override {
    qe::Platform::Get().ForceNetwork(std::nullopt);
    // A test may end with a video still showing, as the one about pressing Retry twice does, and
    // the pause would carry over into the next test.
    qe::AudioListener::SetPause(false);
    Global::ResetForTests();
    std::filesystem::remove(storeFile);
  }
  // Plays a request through to its reward. The event is sent only if a video really started, so
  // refused requests stay without one.
  void Watch(const std::string& key) {
    ads.ShowReward(key);
    if (ads.IsVideoShowing()) ads.RewardedVideoAdRewardedEvent("RewardedAd");
  }
  std::vector<std::string> EventsLogged() const {
    std::vector<std::string> names;
    for (const auto& r : analytics.Read('A')) names.push_back(r["event"].get<std::string>() + "/" + r["param"].get<std::string>());
    return names;
  }
  // The sum over all counters also shows a reward paid to the wrong one.
  int Granted() const { return coins + retries + hints + spins; }
};

struct RewardCase {
  std::string key;
  std::string event;  // logged when the video is requested
  // Points to the one fixture counter this key must raise.
  int Ads::*counter;
};

class EachReward : public Ads, public ::testing::WithParamInterface<RewardCase> {};

TEST_P(EachReward, GrantsExactlyItsRewardOnce) {
  const RewardCase& c = GetParam();
  ads.ShowReward(c.key);
  ASSERT_TRUE(ads.IsVideoShowing());
  EXPECT_TRUE(qe::AudioListener::paused());
  EXPECT_EQ(Granted(), 0);  // nothing before the end of the video
  ads.RewardedVideoAdRewardedEvent("RewardedAd");
  ads.RewardedVideoAdRewardedEvent("RewardedAd");  // the network repeats itself
  EXPECT_EQ(this->*c.counter, 1);
  EXPECT_EQ(Granted(), 1);
  EXPECT_FALSE(qe::AudioListener::paused());
  EXPECT_EQ(EventsLogged(), std::vector<std::string>{c.event});
}

INSTANTIATE_TEST_SUITE_P(Types, EachReward,
                         ::testing::Values(RewardCase{"Coins", "Coin_reward/Coin_reward_clicked", &Ads::coins},
                                           RewardCase{"Retry", "Retry/Retry_clicked", &Ads::retries},
                                           RewardCase{"Hint", "Hint_reward/Hint_reward_clicked", &Ads::hints},
                                           RewardCase{"Spin", "Spin_reward/Spin_reward_clicked", &Ads::spins}),
                         [](const auto& info) { return info.param.key; });

// The first Retry request closes a latch that the reward does not open; ResetVideoButton does.
TEST_F(Ads, RetryTwiceOnOneResultScreenShowsOneVideo) {
  ads.ShowReward("Retry");
  ads.RewardedVideoAdRewardedEvent("RewardedAd");
  ads.ShowReward("Retry");
  EXPECT_EQ(videos, 1);
  EXPECT_EQ(retries, 1);
  EXPECT_EQ(EventsLogged().size(), 1u);
  ads.ResetVideoButton();  // the next level starts
  ads.ShowReward("Retry");
  EXPECT_EQ(videos, 2);
}

// Keys match by exact case: "coins" is not "Coins". The video still runs and the sound must come
// back after it, but nothing is counted or logged.
TEST_F(Ads, KeyInTheWrongCaseShowsAVideoButGrantsNothing) {
  Watch("coins");
  EXPECT_EQ(videos, 1);
  EXPECT_EQ(Granted(), 0);
  EXPECT_TRUE(EventsLogged().empty());
  EXPECT_FALSE(qe::AudioListener::paused());
}

TEST_F(Ads, RetryRewardReplaysTheResultScreensLevel) {
  // The counter is one past the level just solved, so 8 becomes 7 for the replay.
  Global::levelNumber[3] = 8;
  Global::stageNumber = 0;  // the stage current now is not the one to replay
  ads.retryStage = [] { return 3; };
  Watch("Retry");
  EXPECT_EQ(Global::levelNumber[3], 7);
  EXPECT_EQ(Global::stageNumber, 3);
  EXPECT_TRUE(Global::retryLevel);
  EXPECT_EQ(retries, 1);
  EXPECT_EQ(toast, "Retry rewarded for: Level 7");
  // Saved: a fresh load sees the replayed level.
  Global::ResetForTests();
  Global::SetStore(&store);
  Global::EnsureLoaded();
  EXPECT_EQ(Global::levelNumber[3], 7);
}

// 1 - 1 would give level 0, so the counter stays at 1 and the toast names that level.
TEST_F(Ads, RetryNeverLowersTheCounterBelowTheFirstLevel) {
  Global::levelNumber[2] = 1;
  ads.retryStage = [] { return 2; };
  Watch("Retry");
  EXPECT_EQ(Global::levelNumber[2], 1);
  EXPECT_EQ(toast, "Retry rewarded for: Level 1");
}

TEST_F(Ads, NoNetworkShowsTheNoticeAndLeavesTheLatchOpen) {
  qe::Platform::Get().ForceNetwork(false);
  ads.ShowReward("Retry");
  EXPECT_EQ(popupTitle, " Network Failure");
  EXPECT_EQ(popupText,
            "Unable to connect to the network. Please check your network settings and login credentials and try again.");
  EXPECT_EQ(videos, 0);
  // The latch must stay open here, or the second Retry request below would be ignored after the
  // network returns.
  EXPECT_FALSE(ads.mVideoBtnClicked);
  EXPECT_TRUE(EventsLogged().empty());
  qe::Platform::Get().ForceNetwork(true);
  ads.ShowReward("Retry");
  EXPECT_EQ(videos, 1);
}

// The event records the request, not the video, so it appears even though no video starts and no
// reward follows.
TEST_F(Ads, NoVideoReadyLogsTheRequestAndGrantsNothing) {
  ads.SetVideoAvailable(false);
  Watch("Hint");
  EXPECT_EQ(videos, 0);
  EXPECT_EQ(Granted(), 0);
  EXPECT_FALSE(qe::AudioListener::paused());
  EXPECT_EQ(EventsLogged(), std::vector<std::string>{"Hint_reward/Hint_reward_clicked"});
}

// Two ways for a video to end without a reward, one after the other on the same controller: an
// error for Coins, then a close for Hint.
TEST_F(Ads, AFailedOrClosedVideoGivesTheSoundBackAndNoReward) {
  ads.ShowReward("Coins");
  ads.RewardedVideoAdFailedEvent(520, "show failed");
  EXPECT_FALSE(qe::AudioListener::paused());
  ads.ShowReward("Hint");
  ads.RewardedVideoAdClosedEvent();
  EXPECT_FALSE(qe::AudioListener::paused());
  EXPECT_FALSE(ads.IsVideoShowing());
  EXPECT_EQ(Granted(), 0);
}

// The reward has to follow the request whose video is playing: had the second call replaced the
// key, coins would be 1 and hints 0.
TEST_F(Ads, ARequestWhileAVideoPlaysIsIgnored) {
  ads.ShowReward("Hint");
  ads.ShowReward("Coins");
  ads.RewardedVideoAdRewardedEvent("RewardedAd");
  EXPECT_EQ(videos, 1);
  EXPECT_EQ(hints, 1);
  EXPECT_EQ(coins, 0);
}

}  // namespace
