// The result screen and the win counters over several matches of one app run:
// a winner's coins flying into the header two by two, the streak of wins with
// five or more solved, and the win that resets it.
#include <algorithm>

#include "engine/ui/Text.h"
#include "match_fixture.h"
#include "services/LeaderboardManager.h"
#include "shell/Header.h"

namespace mptest {
namespace {

class Results : public MatchTest {
 protected:
  // One match against a fresh raw peer who solves nothing: the game solves
  // `solved` levels; ten end the match at once, fewer wait for the bell.
  void Win(int solved) {
    EnterRoom();
    PeerJoins("Bob");
    ASSERT_TRUE(Until([&] { return Mp()["isMultiplayer"].get<bool>(); }, 11));
    for (int i = 0; i < solved; ++i) ASSERT_TRUE(SolveLevel()) << "level " << i + 1;
    ASSERT_TRUE(Until([&] { return !Mp()["isMultiplayer"].get<bool>(); }, 115));
    ASSERT_TRUE(Showing("MultiplayerGameOver"));
  }
  void BackToMenu() {
    Do("key back");
    Wait(0.5);
    ASSERT_TRUE(Showing("MainMenu"));
  }
  bool StreakReported() {
    auto q = LeaderboardManager::QueuedAchievements();
    return std::find(q.begin(), q.end(), LeaderboardManager::AchievementMultiplayerStreak3) != q.end();
  }
  std::string HeaderText() { return Header::instace && Header::instace->coinText ? Header::instace->coinText->text : ""; }
};

TEST_F(Results, AWinnerWithSevenSolvedSeesFourteenCoinsFlyInTwoByTwo) {
  int before = State()["global"]["coins"];
  Win(7);
  json results = Mp()["results"];
  EXPECT_EQ(results["coins"], "14");
  EXPECT_EQ(State()["global"]["coins"], before + 14) << "banked at once";
  // The header counts up as each coin lands.
  std::vector<std::string> shown;
  for (int f = 0; f < 60 * 4; ++f) {
    if (shown.empty() || shown.back() != HeaderText()) shown.push_back(HeaderText());
    Wait(1.0 / 60);
  }
  std::vector<int> counts;
  for (const auto& s : shown)
    if (!s.empty() && (counts.empty() || std::stoi(s) != counts.back())) counts.push_back(std::stoi(s));
  ASSERT_FALSE(counts.empty());
  EXPECT_EQ(counts.back(), before + 14);
  int steps = 0;
  for (size_t i = 1; i < counts.size(); ++i)
    if (counts[i] - counts[i - 1] == 2) ++steps;
  EXPECT_EQ(steps, 7) << "seven coins, two each";
}

TEST_F(Results, ThreeWinsInARowWithFiveSolvedReportTheStreakAndASmallWinResetsIt) {
  for (int m = 1; m <= 3; ++m) {
    Win(10);
    EXPECT_EQ(Mp()["continueWins"], m);
    EXPECT_EQ(StreakReported(), m == 3) << "after win " << m;
    BackToMenu();
  }
  EXPECT_EQ(store_->GetInt("totalGamesWon_multiplayer_10Coins"), 3);
  Win(1);
  EXPECT_EQ(Mp()["continueWins"], 0) << "a win with fewer than five solved";
  EXPECT_EQ(store_->GetInt("totalGamesWon_multiplayer"), 4);
  EXPECT_EQ(store_->GetInt("totalGamesWon_multiplayer_10Coins"), 3);
}

}  // namespace
}  // namespace mptest
