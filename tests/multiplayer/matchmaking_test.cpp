// The search: a lone player gets bots at the launcher's times, two players meet
// in one room and play the same ten levels, the back key while searching, and a
// server that refuses new rooms.
#include "match_fixture.h"

namespace mptest {
namespace {

TEST_F(MatchTest, ALonePlayerGetsBadgedBotsAndABotMatch) {
  EnterRoom();
  // Start of the 10 s wait, taken as soon as the game sits in its room.
  double joined = Time();
  EXPECT_TRUE(Showing("progressLabel"));
  EXPECT_EQ(Mp()["room"]["players"], 1);
  ASSERT_TRUE(Until([&] { return Mp()["botGame"].get<bool>(); }, 11));
  EXPECT_NEAR(Time() - joined, 10.0, 0.1) << "the check runs 10 s after joining alone";
  EXPECT_FALSE(Mp()["room"]["open"].get<bool>()) << "the room closes before bots are added";
  // Read while bots are still arriving and compared below, once the number of bots is known.
  int ranksWhileAdding = Mp()["Ranks"];
  // Even if three bots took 2.5 s each, with the 5 s pause after the last that makes 12.5 s,
  // inside the limit.
  ASSERT_TRUE(Until([&] { return Mp()["isMultiplayer"].get<bool>(); }, 14));
  json mp = Mp();
  std::vector<double> created;
  std::set<std::string> pictures;
  for (const auto& p : mp["players"])
    if (p["bot"].get<bool>()) {
      created.push_back(p["created"].get<double>());
      pictures.insert(p["picture"].get<std::string>());
    }
  ASSERT_GE(created.size(), 1u);
  ASSERT_LE(created.size(), 3u);
  // The set drops duplicates, so equal sizes mean that the pictures are all different.
  EXPECT_EQ(pictures.size(), created.size()) << "no two bots share a picture";
  for (size_t i = 1; i < created.size(); ++i) {
    // Bots come 1 to 2.5 s apart. The lower bound allows for rounding, the upper one for about one
    // frame, 1/60 s.
    EXPECT_GE(created[i] - created[i - 1], 1.0 - 1e-6);
    EXPECT_LE(created[i] - created[i - 1], 2.5 + 0.02);
  }
  EXPECT_NEAR(Time() - created.back(), 1.0 * 5 + 0.0, 2.6) << "the match starts 5 s after the last bot";
  // Every bot shows the robot badge in its waiting slot.
  int badges = 0;
  for (const auto& s : mp["slots"]) badges += s["badge"].get<bool>();
  EXPECT_EQ(badges, int(created.size()));
  // With two bots this is 3. Once the match runs, Ranks is 4 however many bots came.
  EXPECT_EQ(ranksWhileAdding, int(created.size()) + 1) << "the bots and the player while the bots come";
  EXPECT_EQ(mp["Ranks"], 4);
  EXPECT_EQ(mp["timerText"], "1:50");
  std::set<int> levels(mp["levels"].begin(), mp["levels"].end());
  // A set of ten means that no level comes twice in the match.
  EXPECT_EQ(levels.size(), 10u);

  // The bots answer by their timer; the match ends at the bell with a result.
  ASSERT_TRUE(Until([&] { return !Mp()["isMultiplayer"].get<bool>(); }, 115));
  mp = Mp();
  for (const auto& p : mp["players"]) {
    if (!p["bot"].get<bool>()) continue;
    auto solves = p["solves"];
    // Compares neighbouring solve times, so a bot with no solve or a single one has no gap to
    // check.
    for (size_t i = 1; i < solves.size(); ++i) {
      double gap = solves[i].get<double>() - solves[i - 1].get<double>();
      EXPECT_GE(gap, 5 - 0.05);
      EXPECT_LE(gap, 29 + 0.05);
    }
  }
  EXPECT_TRUE(Showing("MultiplayerGameOver"));
  // The report reaches the rooms some time after the result screen shows, so it gets a wait of its
  // own.
  ASSERT_TRUE(Until([&] { return !rooms_->results.empty(); }, 3)) << "the device reports its bot match";
  const auto& r = rooms_->results[0];
  EXPECT_TRUE(r.botMatch);
  EXPECT_EQ(r.bots, int(created.size()));
  EXPECT_EQ(r.players[0].coins, 0) << "the human solved nothing: nothing is paid";
}

TEST_F(MatchTest, TwoPlayersMeetAndALaterJoinerLandsElsewhere) {
  EnterRoom();
  rooms::ConnId bob = PeerJoins("Bob");
  // The player count and Bob's object are waited for separately, because the room can list him
  // before his object has reached the game.
  ASSERT_TRUE(Until([&] { return Mp()["room"]["players"] == 2; }, 1));
  ASSERT_TRUE(Until([&] { return !Player("Bob").is_null(); }, 2)) << "Bob's object reaches the game" << Mp() << rooms_->log.size() << (rooms_->log.empty() ? "" : rooms_->log.back());
  Wait(0.1);
  EXPECT_EQ(Mp()["slots"][1]["name"], "Bob");
  ASSERT_TRUE(Until([&] { return Mp()["isMultiplayer"].get<bool>(); }, 11));
  EXPECT_FALSE(Mp()["botGame"].get<bool>());
  // Both devices got the same ten distinct levels, and the room closed with it.
  json rpc = rooms_->Last(bob, "rpc");
  ASSERT_FALSE(rpc.is_null());
  EXPECT_EQ(rpc["method"], "RemoveLoading");
  // The first argument of the start message is the whole level list, so this compares what Bob
  // received with what the game plays.
  EXPECT_EQ(rpc["args"][0], Mp()["levels"]);
  EXPECT_EQ(rooms_->Last(bob, "openChanged")["open"], false);
  rooms::ConnId cy = rooms_->Peer("Cy", 2);
  // Cy asks for a random room while the only one is closed, so the request must fail instead of
  // adding him to a running match.
  rooms_->FromPeer(cy, {{"t", "joinRandom"}, {"req", 1}});
  EXPECT_EQ(rooms_->Last(cy, "joinRandomFailed")["code"], "noRoom") << "the started room takes nobody";

  // Bob solves all ten: the match ends on the game as soon as his count arrives.
  for (int r = 1; r <= 10; ++r) {
    // Solves that follow too closely are refused, so a pause of over a second lets all ten count.
    Wait(1.1);
    PeerSolves(bob, r);
  }
  ASSERT_TRUE(Until([&] { return !Mp()["isMultiplayer"].get<bool>(); }, 1));
  EXPECT_EQ(Mp()["Ranks"], 0);
  EXPECT_TRUE(Showing("MultiplayerGameOver"));
  EXPECT_EQ(Player("Bob")["myRank"], 10);
  // The server's verdict comes as a message of its own after the game has ended the match locally.
  ASSERT_TRUE(Until([&] { return !Mp()["serverResult"].is_null(); }, 1));
  EXPECT_FALSE(Mp()["serverResult"]["won"].get<bool>());
  // Ten solves at 2 coins each.
  EXPECT_EQ(rooms_->Last(bob, "matchResult")["you"]["coins"], 20);
  // A lost match still counts as played, while the count of wins stays at 0.
  EXPECT_EQ(store_->GetInt("totalGamesplayed_multiplayer"), 1);
  EXPECT_EQ(store_->GetInt("totalGamesWon_multiplayer"), 0);
}

TEST_F(MatchTest, TheBackKeyWhileSearchingLeavesQuietly) {
  // Searching adds one entry to the back stack, and leaving has to take exactly that one away
  // again.
  int before = State()["backStack"];
  EnterRoom();
  EXPECT_EQ(State()["backStack"], before + 1);
  Do("key back");
  Wait(0.5);
  json st = State();
  EXPECT_FALSE(st["multiplayer"]["connected"].get<bool>());
  EXPECT_TRUE(st["multiplayer"]["players"].empty());
  EXPECT_TRUE(st["popups"].empty()) << st["popups"];
  EXPECT_EQ(st["backStack"], before);
  EXPECT_EQ(st["gameState"], 0);
  EXPECT_TRUE(Showing("MainMenu"));
  EXPECT_FALSE(Showing("progressLabel"));
  // Longer than the 10 s check, so a timer left running after the exit would have brought bots by
  // now.
  Wait(12);
  EXPECT_FALSE(Mp()["botGame"].get<bool>()) << "no check runs after leaving";
}

TEST_F(MatchTest, AServerWithNoRoomToSpareSaysItIsBusy) {
  rooms::ServiceLimits limits;
  // With a limit of zero the server can open no room, so the search ends in a popup instead of a
  // waiting room.
  limits.maxRooms = 0;
  // The limits are handed over when the rooms are built, so the whole game is set up again.
  Begin({}, limits);
  Do("click multiplayerButton");
  ASSERT_TRUE(Until([&] { return !Popup("MultiplayerPopup").is_null(); }, 10));
  EXPECT_EQ(Popup("MultiplayerPopup")["title"], "Server Busy!");
  Do("click MultiplayerPopup/yesButton");
  Wait(0.5);
  EXPECT_TRUE(Showing("MainMenu")) << State()["panels"];
  EXPECT_FALSE(Showing("progressLabel"));
  EXPECT_FALSE(Mp()["connected"].get<bool>());
}

TEST_F(MatchTest, AFourthPlayerHasNoWaitingSlotAndPlaysAllTheSame) {
  EnterRoom();
  // The three are initialised from left to right, so the joining order is Bob, Cy, Dee, and the
  // slots below follow it.
  rooms::ConnId bob = PeerJoins("Bob", 5), cy = PeerJoins("Cy", 6), dee = PeerJoins("Dee", 7);
  ASSERT_TRUE(Until([&] { return Mp()["room"]["players"] == 4 && !Player("Dee").is_null(); }, 2));
  Wait(0.2);
  json slots = Mp()["slots"];
  std::vector<std::string> names;
  for (const auto& s : slots) names.push_back(s["name"]);
  // Dee is in the room but in no slot: the last one still reads Searching with four players
  // present.
  EXPECT_EQ(names, (std::vector<std::string>{"Ann", "Bob", "Cy", "Searching"})) << "slot 3 is a bot's";
  ASSERT_TRUE(Until([&] { return Mp()["isMultiplayer"].get<bool>(); }, 11));
  EXPECT_EQ(Mp()["players"].size(), 4u);
  Wait(1.1);
  // Dee's solve shows that a player without a waiting slot is still a full member of the match.
  PeerSolves(dee, 1);
  ASSERT_TRUE(Until([&] { return Player("Dee")["myRank"] == 1; }, 1)) << "the fourth player's progress arrives";
  EXPECT_TRUE(Mp()["isMultiplayer"].get<bool>());
  (void)bob, (void)cy;
}

}  // namespace
}  // namespace mptest
