// The plain match rules, and the identity steps before a search: the welcome
// note once a day, the guest panel, the stored id's prefix, the statistics.
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "match_fixture.h"
#include "multiplayer/MatchRules.h"

namespace mptest {
namespace {

// The seven characters of "Ann Lee" stay whole, the nine of "Ann Leeds" are cut to the first word,
// and a first word that is itself too long, such as "Alexandra", keeps six letters and gets three
// dots.
TEST(MatchRules, NamesAsThePlayerBarsShowThem) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Ann", "Ann"},         {"Ann Lee", "Ann Lee"}, {"Ann Leeds", "Ann"},
      {"Alexandra Smith", "Alexan..."}, {"Bartholomew", "Bartho..."}, {"", ""}};
  for (const auto& [in, want] : cases) EXPECT_EQ(MatchRules::ShortName(in), want) << in;
}

TEST(MatchRules, AvatarNumbersAndTheGuestPrefix) {
  EXPECT_EQ(MatchRules::AvatarNumber("ING$12"), 12);
  EXPECT_EQ(MatchRules::AvatarNumber("ING$"), std::nullopt);
  // Dropping four characters from "FB$42" would leave the number 2, so the prefix itself has to be
  // checked as well.
  EXPECT_EQ(MatchRules::AvatarNumber("FB$42"), std::nullopt) << "'42' is not after the first four characters";
  EXPECT_EQ(MatchRules::AvatarNumber("ING$FB$42"), std::nullopt);
  EXPECT_EQ(MatchRules::WithGuestPrefix("7"), "ING$7") << "a bare number is an old guest id";
  EXPECT_EQ(MatchRules::WithGuestPrefix("FB$42"), "FB$42") << "a social id keeps its own prefix";
  EXPECT_EQ(MatchRules::WithGuestPrefix("ING$3"), "ING$3");
}

TEST(MatchRules, TenDistinctLevelsFromEverySeed) {
  for (uint64_t seed : {0ull, 1ull, 42ull, 1234567890123ull}) {
    auto levels = MatchRules::DrawLevels(seed);
    // The set removes repeats and sorts, so its size proves the levels distinct and its two ends
    // are the lowest and the highest. rooms::MatchLevels accepts only lists with these same
    // properties.
    std::set<int> distinct(levels.begin(), levels.end());
    EXPECT_EQ(distinct.size(), 10u);
    EXPECT_GE(*distinct.begin(), 1);
    EXPECT_LE(*distinct.rbegin(), 1000);
    EXPECT_EQ(levels, MatchRules::DrawLevels(seed)) << "the same seed draws the same list";
  }
  EXPECT_NE(MatchRules::DrawLevels(1), MatchRules::DrawLevels(2));
}

TEST(MatchRules, ClockTextAndRanking) {
  EXPECT_EQ(MatchRules::ClockText(110), "1:50");
  EXPECT_EQ(MatchRules::ClockText(9), "0:09");
  EXPECT_EQ(MatchRules::ClockText(0), "0:00");
  // solved is indexed by player, local is the local player's index, and first is the index wanted
  // at the front.
  struct Case {
    std::vector<int> solved;
    int local;
    int first;
  };
  const std::vector<Case> cases = {
      {{3, 7, 5}, 0, 1},     // the most solved first
      {{4, 4}, 0, 0},        // a tie at the top: the local player first
      {{4, 4}, 1, 1},        // on the other device too
      {{2, 4, 4, 1}, 3, 2},  // a local player below the tie stays below it
  };
  // In the last case players 1 and 2 tie at four and neither is local; the later one, 2, is wanted
  // first.
  for (const auto& c : cases) EXPECT_EQ(MatchRules::Ranking(c.solved, c.local).front(), c.first);
  // With -1 nobody is local and the solved counts alone decide: 9, 7, 5, 1 belong to players 1, 3,
  // 2, 0.
  auto order = MatchRules::Ranking({1, 9, 5, 7}, -1);
  EXPECT_EQ(order, (std::vector<int>{1, 3, 2, 0}));
}

TEST_F(MatchTest, TheWelcomeNoteComesOnceADay) {
  Begin({}, {}, [](qe::SettingsStore& s) { s.DeleteKey("MultiplayerdateTime"); });
  Do("click multiplayerButton");
  json note = Popup("MultiplayerPopup");
  ASSERT_FALSE(note.is_null()) << "a missing moment counts as two days ago";
  EXPECT_EQ(note["title"], "Ready?");
  // rfind from position 0 can match only at the start, so this checks the opening of the text and
  // leaves the rest free.
  EXPECT_EQ(note["texts"][0].get<std::string>().rfind("Welcome to Global Challenge (BETA) - multiplayer mode. \n", 0), 0u);
  Do("click MultiplayerPopup/yesButton");  // "Ok" searches at once
  EXPECT_TRUE(Until([&] { return !RoomId().empty(); }, 10));
  Do("key back");
  Wait(0.5);
  // The first visit has to have stored its moment, since the key was deleted above; otherwise the
  // note would come again.
  Do("click multiplayerButton");
  EXPECT_TRUE(Popup("MultiplayerPopup").is_null()) << "within 24 h the search starts straight away";
  EXPECT_TRUE(Showing("progressLabel"));
}

// The id is read back from the settings, so the prefix has to be written there and not just added
// for the search.
TEST_F(MatchTest, ABareNumberIdGetsThePrefixAndASocialIdKeepsItsOwn) {
  struct Case {
    const char* stored;
    const char* after;
  };
  for (const Case& c : {Case{"7", "ING$7"}, Case{"FB$42", "FB$42"}}) {
    Begin({}, {}, [&](qe::SettingsStore& s) { s.SetString("Userid", c.stored); });
    Do("click multiplayerButton");
    EXPECT_EQ(store_->GetString("Userid"), c.after);
  }
}

TEST_F(MatchTest, TheGuestPanelOnFirstUse) {
  Begin({}, {}, [](qe::SettingsStore& s) {
    s.DeleteKey("playerCredentials");
    s.DeleteKey("Userid");
    s.DeleteKey("UserName");
  });
  Do("click multiplayerButton");
  ASSERT_TRUE(Showing("loginPopup"));
  Do("click guestButton");
  EXPECT_EQ(store_->GetString("Userid"), "ING$0") << "the first avatar is preselected";
  // This leaves an id stored but no credentials, and the next click must ask again, so an id alone
  // does not count as a finished login.
  Do("click emojiSelectPanel/closeButton");
  EXPECT_FALSE(store_->HasKey("playerCredentials")) << "closing without a name asks again next time";
  Do("click multiplayerButton");
  ASSERT_TRUE(Showing("loginPopup"));
  Do("click guestButton");
  Do("click avatar4");
  EXPECT_EQ(store_->GetString("Userid"), "ING$4") << "a tapped avatar is stored at once";
  Do("click startButton");  // no name yet
  EXPECT_TRUE(Showing("emojiSelectPanel")) << "an empty name is refused";
  EXPECT_FALSE(Mp()["connected"].get<bool>());
  Do("click playerName");
  // The ë takes two bytes in UTF-8 and has to come through typing, the settings and the room
  // unchanged.
  Do("type Zoë");
  Do("click startButton");
  EXPECT_FALSE(Showing("emojiSelectPanel"));
  EXPECT_EQ(store_->GetString("playerCredentials"), "INGLogin");
  EXPECT_EQ(store_->GetString("UserName"), "Zoë");
  ASSERT_TRUE(Until([&] { return !RoomId().empty(); }, 10));
  Wait(0.2);
  EXPECT_EQ(Player("Zoë")["myimage"], "ING$4");
}

TEST_F(MatchTest, StatisticsCountWinsAndLosses) {
  Begin({}, {}, [](qe::SettingsStore& s) {
    s.SetInt("totalGamesplayed_multiplayer", 5);
    s.SetInt("totalGamesWon_multiplayer", 2);
  });
  Do("click multiplayerStatsButton");
  auto text = [&](const char* name) { return scene_->root()->FindDeep(name)->GetComponent<qe::Text>()->text; };
  // The settings above hold only games played and won, so the losses are their difference, 5 - 2 =
  // 3.
  EXPECT_EQ(text("ownMatches"), "2");
  EXPECT_EQ(text("lostMatches"), "3");
  EXPECT_EQ(text("globalRank"), "N/A");
  EXPECT_EQ(text("playerName"), "Ann Leeds");
  EXPECT_TRUE(Showing("MultiplayerStats"));
  Do("key back");
  EXPECT_FALSE(Showing("MultiplayerStats"));
  EXPECT_TRUE(Showing("MainMenu"));
}

TEST_F(MatchTest, OnlyAGuestCanEditTheNameFromTheStatistics) {
  struct Case {
    const char* credentials;
    const char* id;
    bool edit;
  };
  for (const Case& c : {Case{"INGLogin", "ING$3", true}, Case{"FBLogin", "FB$42", false}}) {
    Begin({}, {}, [&](qe::SettingsStore& s) {
      s.SetString("playerCredentials", c.credentials);
      s.SetString("Userid", c.id);
    });
    Do("click multiplayerStatsButton");
    qe::Node* edit = scene_->root()->FindDeep("EditButton");
    // The button must be found in both cases; for the social login it is there but inactive, so a
    // missing node fails the test instead of passing as hidden.
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->activeInHierarchy(), c.edit) << c.credentials;
  }
}

}  // namespace
}  // namespace mptest
