// Backend sync as whole games against a real server: the server is seeded
// through its test endpoints, the game starts from stored settings (--prefs)
// with a logged-in social user, and afterwards the game's state and the
// server's records are compared. Every case runs on SQLite and on PostgreSQL.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "GameProcess.h"
#include "OnlineServer.h"
#include "online/BackendSeed.h"
#include "online/PostgresProcess.h"
#include "online/ServerProcess.h"
#include "online/TempDir.h"

using nlohmann::json;

namespace {

// Stored settings that skip what a first launch shows (gift, wheel) and start
// on a level past the tutorial.
json QuietPrefs(json more = json::object()) {
  json p = {{"dateTime", "662380416000000000"}, {"TotalSpinsLeft", 1}, {"Level", 20}};
  p.merge_patch(more);
  return p;
}

std::string LevelsJson(std::vector<int> head) {
  head.resize(14, 1);
  return json{{"levels", head}}.dump();
}

std::string StagesJson(std::vector<bool> head) {
  head.resize(14, false);
  return json{{"stages", head}}.dump();
}

// The server, on the engine the test is run for.
struct OnlineGame : OnlineServerTest {
  qtest::TempDir games{"quibbly-online-game"};
  int nextUser = 100;

  qtest::BackendSeed seed() { return qtest::BackendSeed(server->http()); }

  GameProcess::Options Game(const std::string& name, const std::string& token, json prefs) {
    GameProcess::Options o;
    o.dataDir = games.file(name);
    o.server = server->url();
    o.socialToken = token;
    o.prefs = std::move(prefs);
    return o;
  }

  json UserData(const qtest::Player& p) {
    return server->http().get("/admin/userdata?playerId=" + p.playerId).json()["data"];
  }
  // The ledger rows the game caused (the seeding's admin rows left out).
  json GameLedger(const qtest::Player& p) {
    json rows = json::array();
    json all = seed().ledger(p);
    for (const auto& r : all["ledger"])
      if (r["reason"] != "admin") rows.push_back(r);
    return rows;
  }
  int ServerBalance(const qtest::Player& p) { return seed().ledger(p)["balance"]; }
};

INSTANTIATE_TEST_SUITE_P(Engines, OnlineGame, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });

// The sign-in merge and the coin settlement, one game per case.
TEST_P(OnlineGame, SignInMergesProgressAndSettlesCoins) {
  struct Case {
    const char* name;
    int remoteCoins, localCoins;
    json remoteData;  // records seeded on the server
    json localPrefs;  // stored settings of the game
    int coins;        // local balance after, equal to the server's
    std::vector<std::pair<std::string, int>> ledger;  // rows the game caused: reason, delta
    std::vector<int> levels;  // local counters after (the first ones)
    std::vector<bool> stages; // local flags after (the first ones)
    json serverData;          // records on the server after: key -> value, null for none
  } cases[] = {
      {"remote 50, local 30: local takes 50, nothing is sent", 50, 30, json::object(), {},
       50, {}, {20}, {true}, {{"Levels", LevelsJson({20})}, {"Stages", nullptr}}},
      {"remote 30, local 50: the difference of 20 is settled", 30, 50, json::object(), {},
       50, {{"reconcile", 20}}, {20}, {true}, {{"Levels", LevelsJson({20})}}},
      {"equal balances: a difference of 0 is settled", 40, 40, json::object(), {},
       40, {{"reconcile", 0}}, {20}, {true}, {}},
      {"no records: only the levels go up", 40, 40, json::object(), {},
       40, {{"reconcile", 0}}, {20}, {true}, {{"Levels", LevelsJson({20})}, {"Stages", nullptr}}},
      {"level counters merge by maximum", 40, 40, {{"Levels", LevelsJson({40, 3})}}, {{"Level", 35}, {"LevelS2", 5}},
       40, {{"reconcile", 0}}, {40, 5, 1}, {true}, {{"Levels", LevelsJson({40, 5})}}},
      {"stage flags merge by union", 40, 40, {{"Stages", StagesJson({true, false, true})}}, {{"stage1", 1}},
       40, {{"reconcile", 0}}, {20}, {true, true, true, false},
       {{"Stages", StagesJson({true, true, true})}}},
      {"the legacy level raises the first stage and is removed", 40, 40, {{"Level", "30"}}, {},
       40, {{"reconcile", 0}}, {30}, {true}, {{"Levels", LevelsJson({30})}, {"Level", nullptr}}},
      {"a surplus above the daily cap is refused: local falls to the server's", 10, 500, json::object(), {},
       10, {{"reconcile", 0}}, {20}, {true}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string id = std::to_string(nextUser++);
    qtest::Player p = seed().socialPlayer(id);
    seed().setBalance(p, c.remoteCoins);
    if (!c.remoteData.empty()) seed().seedUserData(p, c.remoteData);
    json prefs = QuietPrefs({{"Coins", c.localCoins}});
    if (c.localPrefs.is_object()) prefs.merge_patch(c.localPrefs);
    GameProcess game(Game("game" + id, p.accessToken, prefs));
    std::string why;
    ASSERT_TRUE(game.Await("backend.coinsSynced", "==", "true", 15, &why)) << why;
    ASSERT_TRUE(game.Await("global.coins", "==", std::to_string(c.coins), 10, &why)) << why;
    ASSERT_TRUE(game.Await("global.levelNumber.0", "==", std::to_string(c.levels[0]), 10, &why)) << why;
    json state = game.State();
    EXPECT_EQ(state["backend"]["signedIn"], true);
    EXPECT_EQ(state["backend"]["playerId"], p.playerId);
    EXPECT_EQ(state["gameState"], 0) << "the menu is up";
    for (size_t i = 0; i < c.levels.size(); ++i) EXPECT_EQ(state["global"]["levelNumber"][i], c.levels[i]) << i;
    for (size_t i = 0; i < c.stages.size(); ++i) EXPECT_EQ(state["global"]["stageUnloacked"][i], c.stages[i]) << i;
    EXPECT_EQ(game.Query("prefs")["Coins"], c.coins) << "the settled balance is stored";

    // The server's records reach what the merge wrote.
    for (const auto& [key, want] : c.serverData.items()) {
      // The game runs frames only while it has commands, so it is kept
      // playing while the server is watched (answers are taken in frames).
      EXPECT_TRUE(Eventually([&] {
        game.Do("wait 0.2");
        json data = UserData(p);
        return want.is_null() ? !data.contains(key) : data.contains(key) && data[key]["value"] == want;
      }, 40)) << key << " is " << UserData(p).dump() << ", not " << want.dump() << "\n" << game.log();
    }
    EXPECT_EQ(ServerBalance(p), c.coins);
    json ledger = GameLedger(p);
    ASSERT_EQ(ledger.size(), c.ledger.size()) << seed().ledger(p).dump();
    for (size_t i = 0; i < c.ledger.size(); ++i) {
      EXPECT_EQ(ledger[i]["reason"], c.ledger[i].first);
      EXPECT_EQ(ledger[i]["delta"], c.ledger[i].second);
    }
    EXPECT_EQ(game.Quit(), 0) << game.log();
  }
}

// A guest has no account: a level's coins stay on the device and nothing
// reaches the server.
TEST_P(OnlineGame, AGuestsCoinsStayLocal) {
  GameProcess game(Game("guest", "", QuietPrefs({{"Coins", 30}})));
  std::string why;
  ASSERT_TRUE(game.PlayStageLevel(0, &why)) << why;
  ASSERT_TRUE(game.Await("gameState", "==", "2", 10, &why)) << why;
  json state = game.State();
  EXPECT_GT(state["global"]["coins"].get<int>(), 30);
  EXPECT_EQ(state["backend"]["signedIn"], false);
  EXPECT_EQ(state["backend"]["pendingOps"], 0) << "nothing is kept for an account that does not exist";
  EXPECT_EQ(game.Quit(), 0);
  // The guest's only account is its device identity's (the game services'):
  // no coin ever reached its wallet.
  const json ledger = server->http().get("/admin/ledger?playerId=1").json();
  EXPECT_EQ(ledger["balance"], 0);
  EXPECT_EQ(ledger["ledger"], json::array());
  EXPECT_EQ(server->http().get("/admin/ledger?playerId=2").status, 404);
}

// Signed in, the network drops, a level is solved, the network comes back:
// the level's coins reach the server exactly once and both balances agree,
// also after a restart.
TEST_P(OnlineGame, CoinsEarnedOfflineReachTheServerOnce) {
  qtest::Player p = seed().socialPlayer("7");
  seed().setBalance(p, 30);
  std::string dir = "offline";
  std::string why;
  int coins = 0;
  {
    GameProcess game(Game(dir, p.accessToken, QuietPrefs({{"Coins", 30}})));
    ASSERT_TRUE(game.Await("backend.coinsSynced", "==", "true", 15, &why)) << why;
    game.Do("set network off");
    ASSERT_TRUE(game.PlayStageLevel(0, &why)) << why;
    ASSERT_TRUE(game.Await("backend.pendingOps", "==", "1", 10, &why)) << why;
    coins = game.State()["global"]["coins"];
    EXPECT_GT(coins, 30);
    EXPECT_EQ(GameLedger(p).size(), 1u) << "only the sign-in's settlement: nothing was sent while offline";
    game.Do("set network on");
    ASSERT_TRUE(game.Await("backend.pendingOps", "==", "0", 10, &why)) << why;
    EXPECT_EQ(game.State()["global"]["coins"], coins);
    EXPECT_EQ(game.Quit(), 0);
  }
  json ledger = GameLedger(p);
  ASSERT_EQ(ledger.size(), 2u) << ledger.dump();  // the sign-in's settlement, then the level
  EXPECT_EQ(ledger[0]["reason"], "reconcile");
  EXPECT_EQ(ledger[1]["reason"], "level");
  EXPECT_EQ(ledger[1]["delta"], coins - 30);
  EXPECT_EQ(ServerBalance(p), coins);

  GameProcess again(Game(dir, p.accessToken, nullptr));
  ASSERT_TRUE(again.Await("backend.coinsSynced", "==", "true", 15, &why)) << why;
  EXPECT_EQ(again.State()["global"]["coins"], coins);
  EXPECT_EQ(GameLedger(p).size(), 3u) << "a restart settles a difference of 0 and pays nothing twice";
  EXPECT_EQ(ServerBalance(p), coins);
}

// The session ends on the server mid-game (it expired): the game signs in
// again by itself and the level's coins still arrive, once.
TEST_P(OnlineGame, AnExpiredSessionSignsInAgainAndLosesNothing) {
  qtest::Player p = seed().socialPlayer("9");
  seed().setBalance(p, 30);
  std::string why;
  GameProcess game(Game("expired", p.accessToken, QuietPrefs({{"Coins", 30}})));
  ASSERT_TRUE(game.Await("backend.coinsSynced", "==", "true", 15, &why)) << why;
  ASSERT_EQ(server->http().post("/admin/clock", {{"advanceMs", 3 * 3600 * 1000}}).status, 200);
  ASSERT_TRUE(game.PlayStageLevel(0, &why)) << why;
  ASSERT_TRUE(game.Await("gameState", "==", "2", 10, &why)) << why;
  int coins = game.State()["global"]["coins"];
  ASSERT_GT(coins, 30);
  ASSERT_TRUE(Eventually([&] {
    game.Do("wait 0.2");
    return ServerBalance(p) == coins;
  })) << seed().ledger(p).dump();
  ASSERT_TRUE(game.Await("backend.pendingOps", "==", "0", 10, &why)) << why;
  json state = game.State();
  EXPECT_EQ(state["backend"]["signedIn"], true);
  EXPECT_EQ(state["global"]["coins"], coins);
  int levelRows = 0;
  for (const auto& r : GameLedger(p)) levelRows += r["reason"] == "level";
  EXPECT_EQ(levelRows, 1);
  EXPECT_NE(game.log().find("signing in again"), std::string::npos) << "the session really ended";
  EXPECT_EQ(game.Quit(), 0);
}

// Coins earned offline in one run are kept in the settings and sent at the
// next start, when the server is back.
TEST_P(OnlineGame, OperationsWaitingAtQuitAreSentAtTheNextStart) {
  qtest::Player p = seed().socialPlayer("8");
  seed().setBalance(p, 30);
  std::string why;
  int coins = 0;
  {
    GameProcess game(Game("restart", p.accessToken, QuietPrefs({{"Coins", 30}})));
    ASSERT_TRUE(game.Await("backend.coinsSynced", "==", "true", 15, &why)) << why;
    game.Do("set network off");
    ASSERT_TRUE(game.PlayStageLevel(0, &why)) << why;
    ASSERT_TRUE(game.Await("backend.pendingOps", "==", "1", 10, &why)) << why;
    coins = game.State()["global"]["coins"];
    EXPECT_EQ(game.Quit(), 0);
  }
  GameProcess game(Game("restart", p.accessToken, nullptr));
  ASSERT_TRUE(game.Await("backend.pendingOps", "==", "0", 15, &why)) << why;
  ASSERT_TRUE(game.Await("global.coins", "==", std::to_string(coins), 5, &why)) << why;
  json ledger = GameLedger(p);
  int levelRows = 0;
  for (const auto& r : ledger) levelRows += r["reason"] == "level";
  EXPECT_EQ(levelRows, 1) << ledger.dump();
  EXPECT_EQ(ServerBalance(p), coins);
}

// PostgreSQL stops under a running game: the server answers 503, the game
// keeps what it shows and the level's coins wait in its settings; once
// PostgreSQL is back they reach the server once.
TEST_P(OnlineGame, TheDatabaseGoingAwayKeepsTheGamesStateAndItsWaitingCoins) {
  if (!pg) GTEST_SKIP() << "the fault is PostgreSQL's";
  qtest::Player p = seed().socialPlayer("11");
  seed().setBalance(p, 30);
  std::string why;
  GameProcess game(Game("dbdown", p.accessToken, QuietPrefs({{"Coins", 30}})));
  ASSERT_TRUE(game.Await("backend.coinsSynced", "==", "true", 15, &why)) << why;
  const json before = game.State();
  pg->stop();
  ASSERT_TRUE(game.PlayStageLevel(0, &why)) << why;
  ASSERT_TRUE(game.Await("backend.pendingOps", "==", "1", 10, &why)) << why;
  const int coins = game.State()["global"]["coins"];
  EXPECT_GT(coins, 30);
  EXPECT_EQ(game.State()["global"]["levelNumber"][0], before["global"]["levelNumber"][0].get<int>() + 1);
  EXPECT_EQ(server->http().get("/healthz").status, 200);
  pg->start();
  ASSERT_TRUE(game.Await("backend.pendingOps", "==", "0", 20, &why)) << why << game.log();
  EXPECT_EQ(game.State()["global"]["coins"], coins);
  json ledger = GameLedger(p);
  int levelRows = 0;
  for (const auto& r : ledger) levelRows += r["reason"] == "level";
  EXPECT_EQ(levelRows, 1) << ledger.dump();
  EXPECT_EQ(ServerBalance(p), coins);
  EXPECT_EQ(game.Quit(), 0);
}

// A server that is down never holds the game: the menu comes up.
TEST(OnlineGameDown, ADownServerNeverBlocksPlay) {
  qtest::TempDir dir{"quibbly-online-down"};
  int port;
  {
    qtest::ServerProcess gone;
    port = gone.port();
  }
  GameProcess::Options o;
  o.dataDir = dir.file("game");
  o.server = "http://127.0.0.1:" + std::to_string(port);
  o.socialToken = "a-token-nobody-checks";
  o.prefs = QuietPrefs({{"Coins", 30}});
  GameProcess game(o);
  std::string why;
  ASSERT_TRUE(game.Await("panels.0", "==", "\"MainMenu\"", 5, &why)) << why;
  json state = game.State();
  EXPECT_EQ(state["backend"]["signedIn"], false);
  EXPECT_EQ(state["global"]["coins"], 30);
  EXPECT_EQ(game.Quit(), 0);
}

}  // namespace
