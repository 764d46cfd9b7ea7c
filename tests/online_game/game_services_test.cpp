// Leaderboards and achievements as whole games against a real server: the
// game starts from stored settings (--prefs) under a known device identity
// whose account the test seeds through the server's test endpoints, and the
// game's stored counters and the server's records are compared afterwards.
// Every case runs on SQLite and on PostgreSQL.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>

#include "GameProcess.h"
#include "OnlineServer.h"
#include "online/BackendSeed.h"
#include "online/PostgresProcess.h"
#include "online/ServerProcess.h"
#include "online/TempDir.h"

using nlohmann::json;

namespace {

// These strings are shared vocabulary: the board names are keys in the server's records and in the
// game's sent scores, and the achievement ids appear in request paths and stored preferences. Both
// sides must spell them identically or the comparisons below fail.
constexpr const char* kSolo = "leaderboard_solo_levels";
constexpr const char* kWins = "leaderboard_multiplayer_wins";
constexpr const char* kLevel10 = "achievement_stage1_level10";
constexpr const char* kStage1 = "achievement_stage1_complete";

// A returning player (the migration already ran) past the first launch's gift
// and wheel, on level 20 of the first stage.
json Returning(json more = json::object()) {
  // The counter 19 is one below level 20 because the current level is not solved yet.
  // "Previous_Values_LB" being "Set" keeps the first-start derivation from running and replacing
  // that counter.
  json p = {{"dateTime", "662380416000000000"}, {"TotalSpinsLeft", 1}, {"Level", 20},
            {"Previous_Values_LB", "Set"}, {"SoloGamePlay_Level_Completed", 19}};
  // A merge patch replaces only the keys it names. Returning({{"Level", 15}}) therefore still
  // carries a counter of 19, so solving one level there reports 20, not 15.
  p.merge_patch(more);
  return p;
}

// Seeds a device's account first, then starts a game on that device's folder, waits for its
// sign-in to settle, and compares both sides. Records must be in place before Start, since the
// sign-in is what reads them. A new fixture object is built for each test, so device numbers
// restart at zero.
struct GameServicesGame : OnlineServerTest {
  qtest::TempDir games{"quibbly-gs-game"};
  int nextDevice = 0;

  // A device with its guest account on the server, and a data folder holding
  // that device's identity.
  struct Device {
    // Outlives a single process: a second Start on the same Device finds the preferences that the
    // first one stored here.
    std::string dir;
    qtest::Player player;
  };
  Device NewDevice() {
    char id[33];
    // Pads the hex number to 32 digits, plus the terminator that makes the buffer 33 long. The
    // first device's id ends in ab0000 and the next in ab0001; the counter advances only on the
    // following line, so folder and id share one number.
    std::snprintf(id, sizeof id, "%032x", 0xab0000 + nextDevice);
    Device d{games.file("device" + std::to_string(nextDevice++)), {}};
    std::filesystem::create_directories(d.dir);
    // The temporary stream closes at the end of this statement, so the identity is on disk before
    // a game can start. The same id is seeded on the server next, which ties the game's sign-in to
    // the account the test holds.
    std::ofstream(d.dir + "/device-id") << id << "\n";
    d.player = qtest::BackendSeed(server->http()).devicePlayer(id);
    return d;
  }
  // The given preferences are laid over those already stored in the folder, so keys left out keep
  // their values from an earlier run. Tests that restart a device quit the first game before
  // calling this again.
  std::unique_ptr<GameProcess> Start(const Device& d, json prefs, std::vector<std::string> args = {}) {
    GameProcess::Options o;
    o.dataDir = d.dir;
    o.server = server->url();
    o.prefs = std::move(prefs);
    o.args = std::move(args);
    return std::make_unique<GameProcess>(o);
  }
  void Record(const Device& d, const char* board, int score) {
    // A fatal assertion returns only from this helper, not from the calling test, so after a
    // failed seed the test body still runs on and may report follow-up failures.
    ASSERT_EQ(server->http().post("/admin/gs/record", {{"playerId", d.player.playerId}, {"board", board}, {"score", score}})
                  .status, 200);
  }
  // Sets the server's own match counts, which are separate from the wins board that Record fills.
  // Played and won get the same number, so 15 wins means 15 matches played.
  void Counted(const Device& d, int won) {
    ASSERT_EQ(server->http().post("/admin/gs/stats", {{"playerId", d.player.playerId}, {"played", won}, {"won", won}})
                  .status, 200);
  }
  // Goes through the player's own session on the game's endpoint, unlike the seeding helpers
  // above, which name a player id on the admin routes.
  void Unlocked(const Device& d, const char* id) {
    ASSERT_EQ(server->http().post(std::string("/gs/v1/achievements/") + id + "/progress", {{"percent", 100}},
                                  d.player.session).status, 200);
  }
  // Fetches a fresh snapshot on every call, which is why it can be polled inside Eventually while
  // a report is still on its way.
  json Server(const Device& d) { return server->http().get("/admin/gs/player?playerId=" + d.player.playerId).json(); }
  // Signed in, both boards and the achievements loaded.
  void AwaitLoaded(GameProcess& g) {
    std::string why;
    ASSERT_TRUE(g.Await("gameServices.signedIn", "==", "true", 15, &why)) << why << "\n" << g.log();
    // Index 9 is the tenth and last achievement, so its presence means the whole list has arrived
    // and not just the sign-in.
    ASSERT_TRUE(g.Await("gameServices.achievements.9.id", "!=", "null", 10, &why)) << why << "\n" << g.log();
    // The rank is -1 while unknown; zero or more shows that the wins board has been answered too.
    ASSERT_TRUE(g.Await("gameServices.playerRank", ">=", "0", 10, &why)) << why;
    g.Do("wait 1");
  }
  void Play(GameProcess& g) {
    std::string why;
    // Argument 0 is the first stage, the same index as in the "Stage:0" keys. The closing wait
    // runs game time on, so that the queueing or reporting after a solved level can happen before
    // the test looks.
    ASSERT_TRUE(g.PlayStageLevel(0, &why)) << why << "\n" << g.log();
    ASSERT_TRUE(g.Await("gameState", "==", "2", 15, &why)) << why << "\n" << g.log();
    g.Do("wait 2");
  }
};

// The engine name becomes the test name's suffix, so a value added here may hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Engines, GameServicesGame, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });

TEST_P(GameServicesGame, TheFirstStartDerivesTheSoloCounterOnceAndReportsIt) {
  Device d = NewDevice();
  // No "Previous_Values_LB" here, so the derivation runs. Each stage's level counts as one more
  // than its solved levels: 11 from level 12, 2 from level 3 and 0 from level 1, giving 13.
  json prefs = {{"dateTime", "662380416000000000"}, {"TotalSpinsLeft", 1}, {"Level", 12}, {"LevelS2", 3}, {"LevelS3", 1}};
  {
    auto g = Start(d, prefs);
    AwaitLoaded(*g);
    json p = g->Query("prefs");
    EXPECT_EQ(p["Previous_Values_LB"], "Set");
    EXPECT_EQ(p["SoloGamePlay_Level_Completed"], 13);
    for (int j = 1; j <= 11; ++j) EXPECT_EQ(p["Stage:0+Level" + std::to_string(j)], 1) << j;
    EXPECT_FALSE(p.contains("Stage:0+Level12"));
    EXPECT_EQ(p["Stage:1+Level1"], 1);
    EXPECT_EQ(p["Stage:1+Level2"], 1);
    EXPECT_FALSE(p.contains("Stage:1+Level3"));
    EXPECT_FALSE(p.contains("Stage:2+Level1"));
    // The board had nothing: the counter is reported.
    EXPECT_TRUE(Eventually([&] { return Server(d)["records"].value(kSolo, 0) == 13; })) << Server(d);
    g->Quit();
  }
  // A second start with other counters does not run it again.
  auto g = Start(d, {{"Level", 40}});
  // Only the level was overridden, so the 13 must come from the stored preferences. A repeated
  // derivation from level 40 would have marked level 20 as solved.
  AwaitLoaded(*g);
  json p = g->Query("prefs");
  EXPECT_EQ(p["SoloGamePlay_Level_Completed"], 13);
  EXPECT_FALSE(p.contains("Stage:0+Level20"));
}

TEST_P(GameServicesGame, EachSignInReconcilesTheCountersWithTheBoards) {
  // Starting values on the board and the device, then what both must hold after sign-in. The
  // higher solo count wins on both sides; for wins the game takes the higher count, but the server
  // keeps its own.
  struct Case {
    const char* name;
    int boardSolo, localSolo;
    int boardWins, localWins, localPlayed;
    int serverSolo, gameSolo;
    int serverWins, gameWins, gamePlayed;
  };
  const std::vector<Case> cases = {
      {"board 20, local 25: 25 is reported", 20, 25, 0, 0, 0, 25, 25, 0, 0, 0},
      {"local 30, board 40: local becomes 40", 40, 30, 0, 0, 0, 40, 40, 0, 0, 0},
      {"wins 15 on the board, local 10 won and 12 played", 0, 0, 15, 10, 12, 0, 0, 15, 15, 15},
      {"more wins on the device than the server counted", 0, 0, 3, 25, 30, 0, 0, 3, 25, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Device d = NewDevice();
    // Zero leaves the board without an entry, and the later reads fall back to 0 for a missing
    // key, so an expected 0 also covers "no record".
    if (c.boardSolo) Record(d, kSolo, c.boardSolo);
    Counted(d, c.boardWins);
    if (c.boardWins) Record(d, kWins, c.boardWins);
    auto g = Start(d, Returning({{"SoloGamePlay_Level_Completed", c.localSolo},
                                 {"totalGamesWon_multiplayer", c.localWins},
                                 {"totalGamesplayed_multiplayer", c.localPlayed}}));
    AwaitLoaded(*g);
    EXPECT_TRUE(Eventually([&] { return Server(d)["records"].value(kSolo, 0) == c.serverSolo; })) << Server(d);
    EXPECT_EQ(Server(d)["records"].value(kWins, 0), c.serverWins);
    json p = g->Query("prefs");
    EXPECT_EQ(p.value("SoloGamePlay_Level_Completed", 0), c.gameSolo);
    EXPECT_EQ(p.value("totalGamesWon_multiplayer", 0), c.gameWins);
    EXPECT_EQ(p.value("totalGamesplayed_multiplayer", 0), c.gamePlayed);
    g->Quit();
  }
}

TEST_P(GameServicesGame, AnAchievementEarnedOfflineIsReportedAfterTheNextLoad) {
  Device d = NewDevice();
  {
    // Level 11 of the first stage: solving it puts the counter above 10.
    auto g = Start(d, Returning({{"Level", 11}}));
    AwaitLoaded(*g);
    // Cut only after loading, so the game already knows which achievements are open when it earns
    // one.
    g->Do("set network off");
    Play(*g);
    EXPECT_EQ(g->Query("prefs")["Off_Line_AchievementIDS"], kLevel10);
    EXPECT_TRUE(g->State()["gameServices"]["sentAchievements"].empty());
    g->Quit();
  }
  // Nothing may have reached the server yet; otherwise the check after the restart could pass
  // without the stored queue being sent.
  EXPECT_EQ(Server(d)["achievements"], json::array());
  auto g = Start(d, Returning({{"Level", 12}}));
  AwaitLoaded(*g);
  EXPECT_TRUE(Eventually([&] { return Server(d)["achievements"] == json({kLevel10}); })) << Server(d);
  EXPECT_EQ(g->State()["gameServices"]["sentAchievements"], json({kLevel10}));
  EXPECT_FALSE(g->Query("prefs").contains("Off_Line_AchievementIDS"));
}

TEST_P(GameServicesGame, ACompletedAchievementIsNeitherReportedAgainNorQueued) {
  Device d = NewDevice();
  Unlocked(d, kLevel10);
  auto g = Start(d, Returning({{"Level", 15}}));
  AwaitLoaded(*g);
  Play(*g);
  json gs = g->State()["gameServices"];
  EXPECT_EQ(gs["sentAchievements"], json::array());
  EXPECT_EQ(gs["queued"], json::array());
  // The level was still counted on the board (after the sign-in's 19).
  EXPECT_EQ(gs["sentScores"].back(), json({{"board", kSolo}, {"score", 20}})) << gs;
  EXPECT_TRUE(Eventually([&] { return Server(d)["records"].value(kSolo, 0) == 20; })) << Server(d);
}

TEST_P(GameServicesGame, TwoAchievementsEarnedOfflineWaitInOrder) {
  Device d = NewDevice();
  // The hundredth level of the first stage: both its achievements at once.
  auto g = Start(d, Returning({{"Level", 100}, {"SoloGamePlay_Level_Completed", 99}}));
  AwaitLoaded(*g);
  g->Do("set network off");
  Play(*g);
  // The counter goes from 99 to 100. The stored queue is one string with "$" between ids, so the
  // order of the two is part of what is compared.
  EXPECT_EQ(g->Query("prefs")["Off_Line_AchievementIDS"], std::string(kLevel10) + "$" + kStage1);
}

TEST_P(GameServicesGame, TheRankIsUnknownUntilTheMultiplayerLoad) {
  Device d = NewDevice();
  Counted(d, 2);
  Record(d, kWins, 2);
  ASSERT_EQ(server->http().post("/admin/gs/players", {{"board", kWins}, {"players", {{{"name", "Top"}, {"score", 9}}}}})
                .status, 200);
  // This game starts offline, so AwaitLoaded would time out here. Once the network is on, the rank
  // is 2 because the seeded 9 beats this player's 2.
  auto g = Start(d, Returning({{"forceNetwork", 0}}));
  g->Do("wait 1");
  EXPECT_EQ(g->State()["gameServices"]["playerRank"], -1);
  g->Do("click multiplayerStatsButton");
  g->Do("wait 0.5");
  EXPECT_EQ(g->Query("node globalRank")["text"], "N/A");
  g->Do("set network on");
  std::string why;
  ASSERT_TRUE(g->Await("gameServices.playerRank", "==", "2", 15, &why)) << why << "\n" << g->log();
  // The open statistics screen got the rank through its callback.
  EXPECT_EQ(g->Query("node globalRank")["text"], "2");
}

}  // namespace

namespace {

TEST_P(GameServicesGame, AGuestWhoLogsInLaterKeepsTheRecords) {
  Device d = NewDevice();
  {
    auto g = Start(d, Returning({{"Level", 11}, {"SoloGamePlay_Level_Completed", 10}}));
    AwaitLoaded(*g);
    Play(*g);
    // The achievement must be on the guest's account before the game quits, or there would be
    // nothing to carry over at the later login.
    ASSERT_TRUE(Eventually([&] { return Server(d)["achievements"] == json({kLevel10}); })) << Server(d);
    g->Quit();
  }
  // The same device, now with the social network's login.
  qtest::BackendSeed seed(server->http());
  const std::string token = seed.socialUser("77", "Ann");
  GameProcess::Options o;
  o.dataDir = d.dir;
  o.server = server->url();
  o.socialToken = token;
  o.prefs = Returning({{"Level", 12}, {"SoloGamePlay_Level_Completed", 11}});
  GameProcess g(o);
  AwaitLoaded(g);
  const std::string account = g.State()["gameServices"]["playerId"];
  EXPECT_NE(account, d.player.playerId);
  json records = server->http().get("/admin/gs/player?playerId=" + account).json();
  EXPECT_EQ(records["records"].value(kSolo, 0), 11);
  EXPECT_EQ(records["achievements"], json({kLevel10}));
  EXPECT_EQ(Server(d)["records"], json::object()) << "moved, not copied";
}

}  // namespace

namespace {

// The two screens the statistics screen opens, as the driver reports them.
TEST_P(GameServicesGame, TheLeaderboardAndAchievementScreensShowTheServersBoards) {
  Device d = NewDevice();
  json players = json::array();
  // Forty entries overfill the 25 rows the screen shows, leaving enough players on both sides of
  // rank 21 for the view around the player.
  for (int i = 0; i < 40; ++i) players.push_back({{"name", "P" + std::to_string(i)}, {"avatar", i % 18}, {"score", 400 - i * 10}});
  ASSERT_EQ(server->http().post("/admin/gs/players", {{"board", kSolo}, {"players", players}}).status, 200);
  Record(d, kSolo, 205);  // between P19 (210) and P20 (200): rank 21
  Unlocked(d, kLevel10);
  // The local counter equals the board's 205, so the sign-in has no difference to settle and the
  // seeded rank stays valid.
  auto g = Start(d, Returning({{"SoloGamePlay_Level_Completed", 205}}));
  AwaitLoaded(*g);
  g->Do("set network on");
  g->Do("click multiplayerStatsButton");
  g->Do("wait 0.5");
  g->Do("click leaderboardButton");
  std::string why;
  ASSERT_TRUE(g->Await("gameServices.leaderboardScreen.status", "==", "shown", 10, &why)) << why << "\n" << g->log();
  json lb = g->State()["gameServices"]["leaderboardScreen"];
  EXPECT_EQ(lb["board"], kSolo);
  ASSERT_EQ(lb["rows"].size(), 25u);
  EXPECT_EQ(lb["rows"][0], json({{"rank", 1}, {"name", "P0"}, {"score", 400}, {"me", false}}));
  EXPECT_EQ(lb["rows"][20], json({{"rank", 21}, {"name", ""}, {"score", 205}, {"me", true}}));
  EXPECT_EQ(lb["me"], json({{"rank", 21}, {"score", 205}}));

  g->Do("click aroundView");
  // The view is awaited before the status, since "shown" could still describe the previous view's
  // rows.
  ASSERT_TRUE(g->Await("gameServices.leaderboardScreen.view", "==", "around", 5, &why)) << why;
  ASSERT_TRUE(g->Await("gameServices.leaderboardScreen.status", "==", "shown", 10, &why)) << why;
  lb = g->State()["gameServices"]["leaderboardScreen"];
  ASSERT_EQ(lb["rows"].size(), 25u);
  // Row 12 is the middle of 25: twelve rows on either side, ranks 9 to 33 around rank 21.
  EXPECT_TRUE(lb["rows"][12]["me"].get<bool>()) << lb;
  g->Do("click friendsView");
  ASSERT_TRUE(g->Await("gameServices.leaderboardScreen.status", "==", "shown", 10, &why)) << why;
  EXPECT_EQ(g->State()["gameServices"]["leaderboardScreen"]["rows"].size(), 1u) << "a guest has no friends";
  EXPECT_EQ(g->Query("node statusText")["text"], "Log in with the social network to see how your friends are doing.");
  g->Do("click winsTab");
  ASSERT_TRUE(g->Await("gameServices.leaderboardScreen.board", "==", kWins, 5, &why)) << why;
  g->Do("key back");
  g->Do("wait 0.2");
  EXPECT_TRUE(g->State()["gameServices"]["leaderboardScreen"].is_null()) << "the back key closes it";

  g->Do("click achievementsButton");
  g->Do("wait 0.5");
  json as = g->State()["gameServices"]["achievementScreen"];
  ASSERT_FALSE(as.is_null()) << g->log();
  EXPECT_EQ(as["summary"], "1 of 10 earned");
  ASSERT_EQ(as["achievements"].size(), 10u);
  EXPECT_EQ(as["achievements"][0], json({{"id", kLevel10}, {"title", "First Steps"}, {"earned", true}}));
  EXPECT_FALSE(as["achievements"][1]["earned"].get<bool>());
}

}  // namespace

namespace {

TEST_P(GameServicesGame, AnExpiredSessionIsReplacedAndTheCountersReportedAgain) {
  Device d = NewDevice();
  auto g = Start(d, Returning());
  AwaitLoaded(*g);
  // Waits for the sign-in's 19 first, so the later 20 can only stem from the level played after
  // the session expired.
  ASSERT_TRUE(Eventually([&] { return Server(d)["records"].value(kSolo, 0) == 19; })) << Server(d);
  // Moves the server's clock three hours on; the game is not told and goes on using the session it
  // holds.
  ASSERT_EQ(server->http().post("/admin/clock", {{"advanceMs", 3 * 3600 * 1000}}).status, 200);
  // The level's report meets the expired session; the game signs in again and
  // the sign-in's reconciliation sends the counter.
  Play(*g);
  EXPECT_TRUE(Eventually([&] { return Server(d)["records"].value(kSolo, 0) == 20; }, 15)) << Server(d) << g->log();
  EXPECT_EQ(g->State()["gameServices"]["signedIn"], true);
}

}  // namespace
