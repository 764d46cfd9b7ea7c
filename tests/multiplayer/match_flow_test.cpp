// A running match against a raw peer: a tie at the bell, the master leaving
// while waiting, forged messages that must not change the game's screen, a
// dropped connection resumed silently (a start missed meanwhile included), and a
// peer that never comes back.
#include "engine/ui/Text.h"
#include "match_fixture.h"

namespace mptest {
namespace {

class TwoPlayerMatch : public MatchTest {
 protected:
  // Leaves a match running. Bob joins during the search, and the 11 s limit gives the 10 s check a
  // second of slack.
  void Start() {
    EnterRoom();
    bob = PeerJoins("Bob");
    ASSERT_TRUE(Until([&] { return Mp()["isMultiplayer"].get<bool>(); }, 11));
  }
  // Belongs to the current rooms object. A test that calls Begin again must do so before Start, or
  // the id would refer to rooms that are gone.
  rooms::ConnId bob = 0;
};

TEST_F(TwoPlayerMatch, ATieAtTheBellShowsEachDeviceFirstAndPaysBoth) {
  Start();
  // Bob reports the same count after each of the game's solves, so both stand at 4 when time runs
  // out.
  for (int r = 1; r <= 4; ++r) {
    ASSERT_TRUE(SolveLevel()) << "level " << r << State()["game"];
    Wait(0.5);
    PeerSolves(bob, r);
  }
  // Taken before the bell, so the difference below is what the match paid: 4 levels at 2 coins
  // make 8.
  int coins = State()["global"]["coins"];
  // The match clock starts at 1:50, which is 110 s; the limit adds one second.
  ASSERT_TRUE(Until([&] { return !Mp()["isMultiplayer"].get<bool>(); }, 111));
  EXPECT_EQ(Player("Ann")["myRank"], 4);
  EXPECT_EQ(Player("Bob")["myRank"], 4);
  // The game lists itself first and counts a win; fewer than 5 gives no 10-coin count.
  qe::Node* row = scene_->root()->FindDeep("ResultPlayer0");
  qe::Node* first = row ? row->Find("name") : nullptr;
  ASSERT_TRUE(first);
  EXPECT_EQ(first->GetComponent<qe::Text>()->text, "Ann");
  EXPECT_EQ(store_->GetInt("totalGamesWon_multiplayer"), 1);
  EXPECT_FALSE(store_->HasKey("totalGamesWon_multiplayer_10Coins"));
  EXPECT_EQ(Mp()["continueWins"], 0);
  Wait(2.5);
  EXPECT_EQ(State()["global"]["coins"], coins + 8) << "2 coins a solved level";
  ASSERT_TRUE(Until([&] { return rooms_->results.size() == 1; }, 3)) << "the server's bell comes 1.5 s later";
  // In a tie both players are winners in the server's result, and both are paid the full 8 coins.
  for (const auto& p : rooms_->results[0].players) {
    EXPECT_TRUE(p.winner);
    EXPECT_EQ(p.coins, 8);
  }
}

TEST_F(MatchTest, WhenTheMasterLeavesTheWaitingPlayerChecksAndGetsBots) {
  rooms::ConnId bob = rooms_->Peer("Bob", 5);
  // Bob creates the room before the game searches, so the game joins second and is not its master.
  rooms_->FromPeer(bob, {{"t", "createRoom"}, {"req", 1}, {"maxPlayers", 4}, {"playerTtlMs", 60000}});
  rooms_->FromPeer(bob, {{"t", "instantiate"}, {"req", 2}, {"prefab", "Player"}});
  EnterRoom();
  EXPECT_EQ(Mp()["room"]["players"], 2);
  EXPECT_FALSE(Mp()["room"]["master"].get<bool>());
  Wait(3);
  rooms_->FromPeer(bob, {{"t", "leave"}});
  ASSERT_TRUE(Until([&] { return Mp()["room"]["master"].get<bool>(); }, 1));
  // The 10 s are measured from here, not from joining. The game has already waited 3 s, so a check
  // timed from joining would come after about 7 s and miss the 0.1 s tolerance.
  double becameMaster = Time();
  ASSERT_TRUE(Until([&] { return Mp()["botGame"].get<bool>(); }, 11));
  EXPECT_NEAR(Time() - becameMaster, 10, 0.1) << "its own 10 s check";
  EXPECT_TRUE(Popup("MultiplayerPopup").is_null());
}

TEST_F(MatchTest, AStartSentWhileTheConnectionWasDownIsTakenUpOnResume) {
  rooms::ConnId bob = rooms_->Peer("Bob", 5);
  rooms_->FromPeer(bob, {{"t", "createRoom"}, {"req", 1}, {"maxPlayers", 4}, {"playerTtlMs", 60000}});
  rooms_->FromPeer(bob, {{"t", "instantiate"}, {"req", 2}, {"prefab", "Player"}});
  EnterRoom();
  Wait(1);
  // The connection goes down before Bob sends the start, so the game can learn of it only by
  // resuming.
  rooms_->DropGame();
  // An uneven list of ten levels, so finding the same list in the game later shows that it came
  // from Bob's message.
  json levels = json::array({5, 50, 500, 7, 70, 700, 9, 90, 900, 1000});
  rooms_->FromPeer(bob, {{"t", "rpc"}, {"view", 2}, {"method", "RemoveLoading"}, {"target", "all"},
                         {"args", json::array({levels})}});
  ASSERT_TRUE(Until([&] { return Mp()["isMultiplayer"].get<bool>(); }, 3)) << "the resumed seat starts the match";
  EXPECT_EQ(Mp()["levels"], levels);
  EXPECT_EQ(Mp()["room"]["players"], 2);
  EXPECT_TRUE(State()["popups"].empty()) << State()["popups"];
  ASSERT_TRUE(SolveLevel());
  Wait(0.5);
  // Bob holds seat 1 as the room's creator, so the game's solves are counted under seat 2.
  EXPECT_EQ(rooms_->service.directory().Get(RoomId())->Solved(2), 1) << "and its solves count";
}

TEST_F(TwoPlayerMatch, ForgedMessagesLeaveTheScreenAsItWas) {
  // Start is not used here, because the first forgery has to arrive while the game is still
  // waiting.
  EnterRoom();
  bob = PeerJoins("Bob");
  Wait(1);
  // A non-master start: refused, the game keeps waiting.
  rooms_->FromPeer(bob, {{"t", "rpc"}, {"view", 2}, {"method", "RemoveLoading"}, {"target", "all"},
                         {"args", json::array({json::array({1, 2, 3, 4, 5, 6, 7, 8, 9, 10})})}});
  Wait(0.5);
  EXPECT_FALSE(Mp()["isMultiplayer"].get<bool>());
  EXPECT_TRUE(Showing("progressLabel"));
  ASSERT_TRUE(Until([&] { return Mp()["isMultiplayer"].get<bool>(); }, 11));
  // The list from the real start, against which the forged second start is compared.
  json levels = Mp()["levels"];
  struct Case {
    const char* what;
    json message;
  };
  // A view that belongs to the game's own player, for the case where Bob writes to an object that
  // is not his.
  int annView = Player("Ann")["view"];
  // Each case breaks one rule. In the second, level 0.2 fits a rank of 2, so what is wrong is the
  // jump from 0 to 2.
  const std::vector<Case> cases = {
      {"a second start", {{"t", "rpc"}, {"view", 2}, {"method", "RemoveLoading"}, {"target", "all"},
                          {"args", json::array({json::array({11, 12, 13, 14, 15, 16, 17, 18, 19, 20})})}}},
      {"myRank +2", {{"t", "state"}, {"view", PeerView(bob)}, {"d", {{"level", 0.2}, {"myRank", 2}}}}},
      {"a write to Ann's view", {{"t", "state"}, {"view", annView}, {"d", {{"level", 0.9}, {"myRank", 9}}}}},
      {"Ranks 0", {{"t", "state"}, {"view", PeerView(bob)}, {"d", {{"Ranks", 0}}}}},
      {"a new name", {{"t", "state"}, {"view", PeerView(bob)}, {"d", {{"playerName", "Ann"}, {"myimage", "FB$1"}}}}},
  };
  // The same values are checked after every case, so a forgery that gets through fails under its
  // own label.
  for (const auto& c : cases) {
    rooms_->FromPeer(bob, c.message);
    Wait(0.2);
    json mp = Mp();
    EXPECT_TRUE(mp["isMultiplayer"].get<bool>()) << c.what;
    EXPECT_EQ(mp["levels"], levels) << c.what;
    // Ranks is 0 on the game once a match has ended with ten solves, so the forged 0 must not
    // reach the screen.
    EXPECT_EQ(mp["Ranks"], 4) << c.what;
    EXPECT_EQ(Player("Bob")["myRank"], 0) << c.what;
    EXPECT_EQ(Player("Bob")["myimage"], "ING$5") << c.what;
    EXPECT_EQ(Player("Ann")["myRank"], 0) << c.what;
  }
  // Solves 0.2 s apart: the second is refused.
  Wait(1);
  PeerSolves(bob, 1);
  Wait(0.2);
  // Going from 1 to 2 is a proper step, so it is the short gap that gets this one refused.
  PeerSolves(bob, 2);
  Wait(0.3);
  EXPECT_EQ(Player("Bob")["myRank"], 1);
}

TEST_F(TwoPlayerMatch, ADroppedConnectionIsResumedWithoutAPopup) {
  Start();
  ASSERT_TRUE(SolveLevel());
  Wait(1);
  // Only the connection is lost. The seat is held, so Bob is told that Ann left and, after the
  // resume, that she returned.
  rooms_->DropGame();
  Wait(0.1);
  EXPECT_EQ(rooms_->Received(bob, "playerLeft").size(), 1u) << "Bob sees Ann inactive";
  ASSERT_TRUE(Until([&] { return rooms_->Received(bob, "playerReturned").size() == 1; }, 3));
  Wait(0.5);
  json st = State();
  EXPECT_TRUE(st["popups"].empty()) << st["popups"];
  EXPECT_TRUE(st["multiplayer"]["isMultiplayer"].get<bool>());
  EXPECT_EQ(Player("Ann")["myRank"], 1);
  ASSERT_TRUE(SolveLevel());
  Wait(0.5);
  // One solve before the drop and one after it add up to 2 under seat 1, the seat the game took by
  // opening the room.
  EXPECT_EQ(rooms_->service.directory().Get(RoomId())->Solved(1), 2) << "the same seat counts on";
}

TEST_F(TwoPlayerMatch, APeerThatNeverReturnsLeavesAtTheTimeToLive) {
  rooms::RoomPolicy policy;
  // Caps how long a lost player's seat is held, so that the test can wait it out in a few seconds
  // of game time.
  policy.maxPlayerTtlMs = 3000;
  // Replaces the game that SetUp built with the default policy.
  Begin(policy);
  Start();
  ASSERT_TRUE(SolveLevel());
  rooms_->service.Closed(bob, rooms_->now());  // killed: no close frame, the server notices
  // 2.5 s is still inside the 3 s time-to-live. The next wait allows up to 4 s in all for Bob's
  // object to go.
  Wait(2.5);
  EXPECT_FALSE(Player("Bob").is_null()) << "the object stays for the time-to-live";
  EXPECT_TRUE(Mp()["isMultiplayer"].get<bool>());
  ASSERT_TRUE(Until([&] { return Player("Bob").is_null(); }, 1.5));
  // With Bob gone the game is alone, and the match ends at once instead of running to the bell.
  ASSERT_TRUE(Until([&] { return !Mp()["isMultiplayer"].get<bool>(); }, 0.5));
  EXPECT_TRUE(Showing("MultiplayerGameOver")) << "with a solved level the game wins alone";
  EXPECT_EQ(store_->GetInt("totalGamesWon_multiplayer"), 1);
}

TEST_F(TwoPlayerMatch, ALostOwnConnectionEndsInTheNetworkPopup) {
  rooms::RoomPolicy policy;
  policy.maxPlayerTtlMs = 2000;
  Begin(policy);
  Start();
  // Set before the drop, so the attempt to reconnect fails too. Without it the game would resume
  // silently, as it does in the test for a dropped connection.
  rooms_->cut = true;  // nothing gets through any more
  rooms_->DropGame();
  ASSERT_TRUE(Until([&] { return !Popup("MultiplayerPopup").is_null(); }, 20));
  EXPECT_EQ(Popup("MultiplayerPopup")["title"], "Network Error!");
  Do("click MultiplayerPopup/yesButton");
  Wait(0.5);
  EXPECT_TRUE(Showing("MainMenu"));
  EXPECT_FALSE(Mp()["isMultiplayer"].get<bool>());
}

}  // namespace
}  // namespace mptest
