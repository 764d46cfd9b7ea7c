// What the server checks of what devices claim during a match: who may start it,
// the level list, progress, and the result and payout it decides itself.
#include "rooms_fixture.h"

namespace rooms_test {
namespace {

// Two devices enter one room and spawn a player object each, Ann first and therefore master. The
// tests then send protocol messages as those devices, move the fake clock, and read both the
// frames sent back and the results handed to the sink. A match runs from the master's
// RemoveLoading, through solves reported as state writes, to one result with winners and coins.
// Payouts come to two coins for each solve the server counted.
class MatchTest : public RoomsTest {
 protected:
  void SetUp() override {
    a = Device("Ann", 1);
    b = Device("Bob", 2);
    Enter(a), Enter(b);
    va = Spawn(a);
    vb = Spawn(b);
    // Lets the joining and spawning traffic go out and then drops it, so the counts in a test
    // cover only its own messages.
    Advance(100);
    Clear();
  }
  void Start() {
    RemoveLoading(a, TenLevels());
    // One 50 ms room tick, enough for the patch that carries the starting ranks to be sent.
    Advance(50);
  }
  // Solves `n` levels on a device, a little over a second apart.
  void SolveUpTo(rooms::ConnId c, int view, int from, int to) {
    for (int r = from; r <= to; ++r) {
      // 1100 ms stays just above the one-second minimum between solves, so none of these is
      // refused as too fast.
      Advance(1100);
      Solve(c, view, r);
    }
  }
  rooms::ConnId a = 0, b = 0;
  int va = 0, vb = 0;
};

// The refused calls come first and must leave the match unstarted, since the valid call afterwards
// still has to succeed. Once it has, a second start and an attempt to reopen the room both fail,
// even from the master.
TEST_F(MatchTest, OnlyTheMastersFirstValidRemoveLoadingStartsTheMatch) {
  struct Case {
    const char* what;
    rooms::ConnId* from;
    json args;
    std::string method;
    std::string code;
  };
  // The arguments are an array whose single element is the level list, hence the double nesting.
  // Each bad list breaks one rule only: the length, a repeat, or the upper bound of 1000.
  const std::vector<Case> cases = {
      {"from a non-master", &b, json::array({TenLevels()}), "RemoveLoading", "notMaster"},
      {"nine levels", &a, json::array({{1, 2, 3, 4, 5, 6, 7, 8, 9}}), "RemoveLoading", "badLevels"},
      {"eleven levels", &a, json::array({{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}}), "RemoveLoading", "badLevels"},
      {"a repeated level", &a, json::array({{1, 2, 3, 4, 5, 6, 7, 8, 9, 1}}), "RemoveLoading", "badLevels"},
      {"a level out of range", &a, json::array({{1, 2, 3, 4, 5, 6, 7, 8, 9, 1001}}), "RemoveLoading", "badLevels"},
      {"another method", &a, json::array({TenLevels()}), "GiveCoins", "unknownMethod"},
  };
  for (const auto& c : cases) {
    Send(*c.from, {{"t", "rpc"}, {"view", 2}, {"method", c.method}, {"target", "all"}, {"args", c.args}});
    EXPECT_EQ(Last(*c.from, "error")["code"], c.code) << c.what;
    EXPECT_EQ(Count(a, "rpc") + Count(b, "rpc"), 0u) << c.what << ": nothing is relayed";
  }
  Start();
  // The call reaches every device, the sender too, and the room closes with it.
  for (auto c : {a, b}) {
    ASSERT_EQ(Count(c, "rpc"), 1u);
    EXPECT_EQ(Last(c, "rpc")["args"][0], TenLevels());
    EXPECT_EQ(Last(c, "openChanged")["open"], false);
    EXPECT_EQ(Last(c, "patch")["ranks"], 4);
  }
  RemoveLoading(a, TenLevels());
  EXPECT_EQ(Last(a, "error")["code"], "alreadyStarted");
  EXPECT_EQ(Count(b, "rpc"), 1u);
  Send(a, {{"t", "setOpen"}, {"open", true}});
  EXPECT_EQ(Last(a, "error")["code"], "matchStarted");
}

// The level must equal myRank/10, a solve raises myRank by exactly one, and a player may write
// only to the view it owns.
TEST_F(MatchTest, ProgressRisesByOneAtATimeNoFasterThanASecond) {
  struct Case {
    const char* what;
    int64_t after;
    json d;
    int view;  // 0: own view
    std::string code;
  };
  const std::vector<Case> cases = {
      {"myRank +2", 1500, {{"level", 0.2}, {"myRank", 2}}, 0, "badRank"},
      {"a solve 0.2 s after the start", 200, {{"level", 0.1}, {"myRank", 1}}, 0, "tooFast"},
      {"level not myRank/10", 1500, {{"level", 0.5}, {"myRank", 1}}, 0, "badLevel"},
      {"a write to another player's view", 1500, {{"level", 0.1}, {"myRank", 1}}, -1, "notOwner"},
      {"a write to Ranks", 1500, {{"Ranks", 0}}, 0, "ranksServerOwned"},
      {"going down", 1500, {{"level", 0.0}, {"myRank", -1}}, 0, "badRank"},
  };
  Start();
  Clear();
  int64_t start = now;
  for (const auto& c : cases) {
    // The time is set from the saved start instead of being advanced, so each case has its own
    // distance from the start: 1500 ms, then back to 200, then 1500 again. A refused write must
    // not count as a solve, or the cases after it would be judged against the wrong rank.
    now = start + c.after;
    Send(a, {{"t", "state"}, {"view", c.view ? vb : va}, {"d", c.d}});
    EXPECT_EQ(Last(a, "error")["code"], c.code) << c.what;
  }
  Advance(100);
  EXPECT_EQ(Count(b, "patch"), 0u) << "nothing refused reaches the other device";

  Solve(a, va, 1);
  // 60 ms is enough to cross one tick, on which the accepted change goes out to the other device.
  Advance(60);
  EXPECT_EQ(Last(b, "patch")["views"][std::to_string(va)]["myRank"], 1);
  Advance(200);
  // 60 + 200 ms after the accepted solve, well inside the one-second minimum.
  Solve(a, va, 2);
  EXPECT_EQ(Last(a, "error")["code"], "tooFast") << "0.26 s after the first solve";
  EXPECT_EQ(service.directory().Get("r-1")->Solved(1), 1);
}

TEST_F(MatchTest, SolvesOutsideAMatchAreRefused) {
  Solve(a, va, 1);
  EXPECT_EQ(Last(a, "error")["code"], "noMatch");
}

TEST_F(MatchTest, PatchesCoalesceChangesAndAreSharedByEveryMember) {
  Start();
  Clear();
  Advance(1200);
  Solve(a, va, 1);
  Advance(1100);
  Solve(b, vb, 1);
  Advance(50);
  auto patches = Of(a, "patch");
  // About 2.35 seconds hold some 47 ticks, yet only two of them had a change to send: Ann's solve
  // and then Bob's.
  ASSERT_EQ(patches.size(), 2u) << "one patch per tick with a change, none otherwise";
  EXPECT_EQ(out.sent[a].back().frame, out.sent[b].back().frame) << "serialised once";
  EXPECT_GT(out.sent[a].back().tickMs, 0);
  EXPECT_FALSE(patches[1]["views"].contains(std::to_string(va))) << "unchanged views are left out";
}

// The tenth solve ends the match without waiting for the clock. Ann gets 10 x 2 = 20 coins, while
// Bob's three solves are recorded but do not make him a winner.
TEST_F(MatchTest, TheFirstToTenEndsTheMatchAndWinsAlone) {
  Start();
  SolveUpTo(b, vb, 1, 3);
  SolveUpTo(a, va, 1, 10);
  Advance(60);
  for (auto c : {a, b}) {
    EXPECT_EQ(Last(c, "patch")["ranks"], 0);
    ASSERT_EQ(Count(c, "matchResult"), 1u);
  }
  EXPECT_TRUE(Last(a, "matchResult")["you"]["won"].get<bool>());
  EXPECT_EQ(Last(a, "matchResult")["you"]["coins"], 20);
  EXPECT_FALSE(Last(b, "matchResult")["you"]["won"].get<bool>());
  ASSERT_EQ(sink.results.size(), 1u);
  const auto& r = sink.results[0];
  EXPECT_EQ(r.players[0].actor, 1);
  EXPECT_EQ(r.players[0].coins, 20);
  // The operation id joins the match id and the actor number, so it is different for each player
  // and the same if this payout is ever repeated.
  EXPECT_EQ(r.players[0].opId, r.match + ":1");
  EXPECT_EQ(r.players[1].solved, 3);
  EXPECT_EQ(r.levels, (std::vector<int>{17, 402, 9, 733, 120, 5, 861, 44, 310, 999}));
  // A further 200 seconds of ticks must not report the finished match a second time.
  Advance(200000);
  EXPECT_EQ(sink.results.size(), 1u) << "paid once";
}

TEST_F(MatchTest, EveryPlayerTiedAtTheTopWinsAtTheBell) {
  Start();
  SolveUpTo(a, va, 1, 4);
  SolveUpTo(b, vb, 1, 4);
  int64_t started = sink.results.empty() ? now : 0;
  // The eight solves already took 8.8 seconds, so advancing by the full length plus the grace goes
  // well past the end.
  Advance(policy.matchMs + policy.matchGraceMs - (now - started));
  ASSERT_EQ(sink.results.size(), 1u) << "ended by the server's own clock";
  for (const auto& p : sink.results[0].players) {
    EXPECT_TRUE(p.winner);
    // Four solves pay 4 x 2 = 8 to each of the tied players; the prize is not split.
    EXPECT_EQ(p.coins, 8);
  }
}

// Both players are level at zero here, so the tie rule must not apply when nobody has solved
// anything.
TEST_F(MatchTest, NobodySolvingMeansNoWinner) {
  Start();
  Advance(policy.matchMs + policy.matchGraceMs + 10);
  ASSERT_EQ(sink.results.size(), 1u);
  for (const auto& p : sink.results[0].players) EXPECT_FALSE(p.winner);
}

TEST_F(MatchTest, AMatchEndsWhenFewerThanTwoPlayerObjectsRemain) {
  Start();
  SolveUpTo(a, va, 1, 2);
  // Bob's connection drops without a leave message, so his seat and object are held for a while.
  // The match goes on for the first second and ends once the object is removed, which leaves one.
  // Ann then wins with her two solves, and Bob stays listed in the result.
  service.Closed(b, now);
  Advance(1000);
  EXPECT_TRUE(sink.results.empty()) << "a dropped player's object stays for the time-to-live";
  Advance(60000);
  ASSERT_EQ(sink.results.size(), 1u);
  EXPECT_TRUE(sink.results[0].players[0].winner);
  EXPECT_EQ(sink.results[0].players[0].coins, 4);
  EXPECT_FALSE(sink.results[0].players[1].winner) << "a player who left never wins";
}

// One device alone in a room it has closed, the state from which it may ask to play against bots.
// The server does not see the bots play, so it counts the device's solves itself and takes only
// the verdict from the device.
class BotMatchTest : public RoomsTest {
 protected:
  void SetUp() override {
    a = Device("Ann", 1);
    Enter(a);
    va = Spawn(a);
    Advance(10000);
    Send(a, {{"t", "setOpen"}, {"open", false}});
  }
  rooms::ConnId a = 0;
  int va = 0;
};

TEST_F(BotMatchTest, TheLoneDevicesVerdictPaysAtMostItsCountedSolves) {
  // Four bots are refused and three accepted, which together with the player makes four.
  Send(a, {{"t", "botMatch"}, {"bots", 4}});
  EXPECT_EQ(Last(a, "error")["code"], "badBots");
  Send(a, {{"t", "botMatch"}, {"bots", 3}});
  RemoveLoading(a, TenLevels());
  for (int r = 1; r <= 3; ++r) {
    Advance(1500);
    Solve(a, va, r);
  }
  Advance(policy.matchMs + policy.matchGraceMs);
  EXPECT_TRUE(sink.results.empty()) << "the server waits for the device's verdict";
  Send(a, {{"t", "botResult"}, {"won", true}});
  ASSERT_EQ(sink.results.size(), 1u);
  EXPECT_TRUE(sink.results[0].botMatch);
  EXPECT_EQ(sink.results[0].bots, 3);
  // Three counted solves pay 3 x 2 = 6. The claim carries only won, so a device cannot name an
  // amount, and the second claim adds no result.
  EXPECT_EQ(sink.results[0].players[0].coins, 6);
  Send(a, {{"t", "botResult"}, {"won", true}});
  EXPECT_EQ(Last(a, "error")["code"], "alreadyClaimed");
  EXPECT_EQ(sink.results.size(), 1u);
}

TEST_F(BotMatchTest, ALostOrAbandonedBotMatchPaysNothing) {
  Send(a, {{"t", "botMatch"}, {"bots", 1}});
  RemoveLoading(a, TenLevels());
  Advance(1500);
  Solve(a, va, 1);
  Send(a, {{"t", "botResult"}, {"won", false}});
  ASSERT_EQ(sink.results.size(), 1u);
  // A lost match still produces a result, but its one counted solve pays nothing.
  EXPECT_EQ(sink.results[0].players[0].coins, 0);
}

// The refusals are met one after the other: the closed room keeps Bob out, then he is in but not
// master, then Ann is master but no longer alone. As no bot match was accepted, her verdict is
// refused as well.
TEST_F(BotMatchTest, BotsOnlyFillARoomOfOne) {
  auto b = Device("Bob");
  Send(b, {{"t", "joinRoom"}, {"room", RoomOf(a)}});
  EXPECT_EQ(Last(b, "joinRoomFailed")["code"], "closed");
  Send(a, {{"t", "setOpen"}, {"open", true}});
  Enter(b);
  Send(b, {{"t", "botMatch"}, {"bots", 1}});
  EXPECT_EQ(Last(b, "error")["code"], "notMaster");
  Send(a, {{"t", "botMatch"}, {"bots", 1}});
  EXPECT_EQ(Last(a, "error")["code"], "notAlone");
  Send(a, {{"t", "botResult"}, {"won", true}});
  EXPECT_EQ(Last(a, "error")["code"], "noBotMatch");
}

}  // namespace
}  // namespace rooms_test
