// The Global Challenge across real processes: quibbly-server on loopback with
// its clock sped up, and two or three headless games driven line by line. Raw
// WebSocket clients forge what a patched device could send.
#include <gtest/gtest.h>

#include <utility>  // before Asio: GCC 12 + Boost 1.74
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/websocket.hpp>

#include <signal.h>

#include <chrono>
#include <functional>
#include <set>
#include <thread>

#include "OnlineServer.h"
#include "GameProcess.h"
#include "online/BackendSeed.h"
#include "online/ServerProcess.h"
#include "online/TempDir.h"

using nlohmann::json;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = boost::asio::ip::tcp;

namespace {

constexpr double kSpeed = 4;  // games and server run four times as fast

// A player who has played before: an identity, the welcome note seen today.
json GuestPrefs(const std::string& name, int avatar) {
  return {{"dateTime", "662380416000000000"}, {"TotalSpinsLeft", 1}, {"playerCredentials", "INGLogin"},
          {"Userid", "ING$" + std::to_string(avatar)}, {"UserName", name},
          {"MultiplayerdateTime", "-8584035004844442475"}};
}

// A raw room-service client speaking the protocol by hand.
class RawClient {
 public:
  RawClient(uint16_t port, const std::string& token) : ws_(io_) {
    tcp::resolver resolver(io_);
    ws_.next_layer().connect(resolver.resolve("127.0.0.1", std::to_string(port)));
    ws_.set_option(websocket::stream_base::decorator([token](websocket::request_type& r) {
      if (!token.empty()) r.set(beast::http::field::authorization, "Bearer " + token);
      r.set(beast::http::field::sec_websocket_protocol, "quibbly.rooms.v1");
    }));
    ws_.handshake("127.0.0.1", "/rooms");
  }
  void Send(const json& j) { SendText(j.dump()); }
  void SendText(const std::string& s) {
    beast::error_code ec;
    ws_.text(true);
    ws_.write(boost::asio::buffer(s), ec);
  }
  // The next message of that type within the time; null when none came (or the
  // server closed: then closeCode() says how).
  json Next(const std::string& type, double seconds = 5) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(int(seconds * 1000));
    while (std::chrono::steady_clock::now() < end) {
      beast::flat_buffer buf;
      beast::error_code ec;
      beast::get_lowest_layer(ws_).expires_after(std::chrono::milliseconds(200));
      ws_.read(buf, ec);
      if (ec == websocket::error::closed) {
        closeCode_ = ws_.reason().code;
        return nullptr;
      }
      if (ec) {
        if (!ws_.is_open()) return nullptr;
        continue;
      }
      json j = json::parse(beast::buffers_to_string(buf.data()), nullptr, false);
      if (j.value("t", "") == type) return j;
    }
    return nullptr;
  }
  int closeCode() const { return closeCode_; }

 private:
  boost::asio::io_context io_;
  websocket::stream<beast::tcp_stream> ws_;
  int closeCode_ = 0;
};

struct Challenge : ::testing::Test {
  std::unique_ptr<qtest::ServerProcess> server;
  qtest::TempDir games{"quibbly-challenge"};
  double speed = kSpeed;

  void Serve(std::vector<std::string> args = {}) {
    qtest::ServerProcess::Options o;
    o.timeScale = speed;
    o.args = std::move(args);
    server = std::make_unique<qtest::ServerProcess>(o);
  }
  void SetUp() override { Serve(); }

  std::unique_ptr<GameProcess> Game(const std::string& name, int avatar) {
    GameProcess::Options o;
    o.dataDir = games.file(name);
    o.server = server->url();
    o.prefs = GuestPrefs(name, avatar);
    o.realtime = speed;
    // Each device its own randomness, as real ones have.
    o.args = {"--now", "2026-12-24T10:00:00", "--seed", std::to_string(100 + avatar)};
    auto g = std::make_unique<GameProcess>(o);
    g->Do("wait 1");  // the game scene is up
    return g;
  }
  void Await(GameProcess& g, const std::string& path, const std::string& op, const std::string& v, double s) {
    std::string why;
    ASSERT_TRUE(g.Await(path, op, v, s, &why)) << why << "\n" << g.log();
  }
  std::string DeviceToken(const std::string& device) {
    json a = server->http().post("/v1/auth/device", {{"titleId", "quibbly-local"}, {"deviceId", device}}).json();
    return a.value("session", "");
  }
  json Ledger(const std::string& playerId) { return server->http().get("/admin/ledger?playerId=" + playerId).json(); }
};

int MyRank(GameProcess& g) {
  json players = g.State()["multiplayer"]["players"];
  for (const auto& p : players)
    if (p["mine"].get<bool>()) return p["myRank"];
  return -1;
}

// Solves the match's levels on the board, one after the other, until `count`
// are solved (each counted by the game before the next).
void SolveLevels(GameProcess& g, int count) {
  json levels = g.State()["multiplayer"]["levels"];
  for (int i = 0; i < count; ++i) {
    std::string why;
    ASSERT_TRUE(g.Await("game.levelFile", "==", levels[i].dump(), 10, &why)) << why;
    g.Do("wait 2");  // the entry animation brings the tiles in
    g.SolveLevel();
    for (int t = 0; t < 50 && MyRank(g) < i + 1; ++t) g.Do("wait 0.2");
    ASSERT_EQ(MyRank(g), i + 1) << "level " << levels[i] << "\n" << g.State().dump().substr(0, 3000);
  }
}


// The ledger rows the room service wrote for matches.
json MatchRows(const json& ledger) {
  json rows = json::array();
  for (const auto& row : ledger.value("ledger", json::array()))
    if (row.value("reason", "") == "match") rows.push_back(row);
  return rows;
}

TEST_F(Challenge, TwoPlayersMeetAndTheWinnerIsPaidOnceByTheServer) {
  auto ann = Game("ann", 3), bob = Game("bob", 5);
  // Ann creates the room; Bob's join comes 1-7 s after his press, inside her 10 s.
  ann->Do("click multiplayerButton");
  Await(*ann, "multiplayer.room.players", "==", "1", 20);
  bob->Do("click multiplayerButton");
  Await(*bob, "multiplayer.room.players", "==", "2", 20);
  Await(*ann, "multiplayer.isMultiplayer", "==", "true", 15);
  Await(*bob, "multiplayer.isMultiplayer", "==", "true", 5);
  json a = ann->State()["multiplayer"], b = bob->State()["multiplayer"];
  EXPECT_EQ(a["levels"], b["levels"]);
  std::set<int> distinct(a["levels"].begin(), a["levels"].end());
  EXPECT_EQ(distinct.size(), 10u);
  EXPECT_EQ(*distinct.begin() >= 1 && *distinct.rbegin() <= 1000, true);
  EXPECT_FALSE(a["room"]["open"].get<bool>());

  auto cy = Game("cy", 7);  // after the start: another room
  cy->Do("click multiplayerButton");
  Await(*cy, "multiplayer.room.players", "==", "1", 15);
  EXPECT_NE(cy->State()["multiplayer"]["room"]["id"], a["room"]["id"]);
  cy->Quit();

  SolveLevels(*ann, 10);
  Await(*ann, "multiplayer.isMultiplayer", "==", "false", 5);
  Await(*bob, "multiplayer.isMultiplayer", "==", "false", 5);
  for (auto* g : {ann.get(), bob.get()}) {
    json r = g->State()["multiplayer"]["results"];
    ASSERT_FALSE(r["rows"].empty()) << g->log();
    EXPECT_EQ(r["rows"][0]["name"], "ann");
  }
  EXPECT_EQ(ann->State()["multiplayer"]["results"]["coins"], "20");
  EXPECT_TRUE(bob->State()["multiplayer"]["results"]["coins"].is_null()) << "a loser sees no coin bar";

  std::string annId = ann->State()["multiplayer"]["playerId"];
  std::string bobId = bob->State()["multiplayer"]["playerId"];
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  json ledger = Ledger(annId)["ledger"];
  int rows = 0;
  for (const auto& row : ledger)
    if (row.value("reason", "") == "match") {
      ++rows;
      EXPECT_EQ(row["delta"], 20);
    }
  EXPECT_EQ(rows, 1) << ledger;
  json bobLedger = Ledger(bobId)["ledger"];
  for (const auto& row : bobLedger) EXPECT_NE(row.value("reason", ""), "match");
}

// A match whose second player's process dies or stops. The server holds a
// dropped seat for 16 s of its time (4 s here) and notices a silent peer after
// 1.5 s without a pong.
struct ChallengeDrops : Challenge {
  void SetUp() override { Serve({"--player-ttl-ms", "16000", "--pong-wait-ms", "1500"}); }

  // Ann and Bob meet and their match runs; Ann has solved one level.
  void Meet() {
    ann = Game("ann", 3);
    bob = Game("bob", 5);
    ann->Do("click multiplayerButton");
    Await(*ann, "multiplayer.room.players", "==", "1", 20);
    bob->Do("click multiplayerButton");
    Await(*bob, "multiplayer.room.players", "==", "2", 20);
    Await(*ann, "multiplayer.isMultiplayer", "==", "true", 15);
    Await(*bob, "multiplayer.isMultiplayer", "==", "true", 5);
    SolveLevels(*ann, 1);
  }
  // Bob as Ann's device shows him (null once his object is gone).
  json BobOnAnn() {
    json players = ann->State()["multiplayer"]["players"];
    for (const auto& p : players)
      if (!p["mine"].get<bool>()) return p;
    return nullptr;
  }
  std::unique_ptr<GameProcess> ann, bob;
};

TEST_F(ChallengeDrops, APlayerKilledMidMatchLeavesAtTheTimeToLiveAndTheOtherWinsAlone) {
  Meet();
  ASSERT_EQ(kill(bob->pid(), SIGKILL), 0);
  auto killed = std::chrono::steady_clock::now();
  ann->Do("wait 2");  // half a second of real time
  EXPECT_FALSE(BobOnAnn().is_null()) << "the seat and the object stay for the time-to-live";
  EXPECT_TRUE(ann->State()["multiplayer"]["isMultiplayer"].get<bool>());
  Await(*ann, "multiplayer.isMultiplayer", "==", "false", 40);
  double after = std::chrono::duration<double>(std::chrono::steady_clock::now() - killed).count();
  EXPECT_GE(after, 3.5) << "not before the time-to-live (4 s)";
  EXPECT_TRUE(BobOnAnn().is_null());
  json st = ann->State();
  json rows = st["multiplayer"]["results"]["rows"];
  ASSERT_EQ(rows.size(), 1u) << st["multiplayer"];
  EXPECT_EQ(rows[0]["name"], "ann");
  EXPECT_EQ(st["multiplayer"]["results"]["coins"], "2") << "one solved level wins alone";
  EXPECT_TRUE(st["popups"].empty()) << st["popups"];
  std::string annId = st["multiplayer"]["playerId"];
  ASSERT_TRUE(Eventually([&] { return !MatchRows(Ledger(annId)).empty(); }, 3));
  EXPECT_EQ(MatchRows(Ledger(annId)), json::array({MatchRows(Ledger(annId))[0]}));
  EXPECT_EQ(MatchRows(Ledger(annId))[0]["delta"], 2);
}

TEST_F(ChallengeDrops, APlayerPausedWithinTheTimeToLiveKeepsTheSeat) {
  Meet();
  json before = BobOnAnn();
  int bobActor = bob->State()["multiplayer"]["room"]["actor"];
  ASSERT_EQ(kill(bob->pid(), SIGSTOP), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));  // the server drops him at 1.5 s
  ann->Do("wait 1");
  EXPECT_FALSE(BobOnAnn().is_null()) << "inactive, not gone";
  ASSERT_EQ(kill(bob->pid(), SIGCONT), 0);
  // Bob's game notices the lost connection and takes the seat back.
  Await(*bob, "multiplayer.room.players", "==", "2", 10);
  bob->Do("wait 2");
  json st = bob->State();
  EXPECT_TRUE(st["multiplayer"]["isMultiplayer"].get<bool>()) << st["multiplayer"];
  EXPECT_EQ(st["multiplayer"]["room"]["actor"], bobActor) << "the same seat";
  EXPECT_TRUE(st["popups"].empty()) << st["popups"];
  EXPECT_NE(bob->log().find("rooms: connection closed"), std::string::npos) << "the server had dropped him";
  SolveLevels(*bob, 1);
  ann->Do("wait 1");
  json now = BobOnAnn();
  ASSERT_FALSE(now.is_null());
  EXPECT_EQ(now["view"], before["view"]) << "the same object";
  EXPECT_EQ(now["myRank"], 1) << "his solve after the pause reaches Ann";
  EXPECT_TRUE(ann->State()["multiplayer"]["isMultiplayer"].get<bool>());
}

// Both players have four solved when the clock runs out: each device lists
// itself first and counts a win without the ten-coin count, and the server
// pays both.
// A whole match to the bell, ten times as fast.
struct ChallengeToTheBell : Challenge {
  void SetUp() override {
    speed = 10;
    Serve();
  }
};

TEST_F(ChallengeToTheBell, ATieShowsEachDeviceFirst) {
  auto ann = Game("ann", 3), bob = Game("bob", 5);
  ann->Do("click multiplayerButton");
  Await(*ann, "multiplayer.room.players", "==", "1", 20);
  bob->Do("click multiplayerButton");
  Await(*bob, "multiplayer.room.players", "==", "2", 20);
  Await(*ann, "multiplayer.isMultiplayer", "==", "true", 15);
  Await(*bob, "multiplayer.isMultiplayer", "==", "true", 5);
  SolveLevels(*ann, 4);
  SolveLevels(*bob, 4);
  // Each game runs its frames only while it has a command: the two clocks are
  // walked to the bell in turn.
  Await(*ann, "multiplayer.isMultiplayer", "==", "false", 115);
  Await(*bob, "multiplayer.isMultiplayer", "==", "false", 115);
  for (auto [g, me] : {std::pair{ann.get(), "ann"}, std::pair{bob.get(), "bob"}}) {
    json st = g->State();
    json rows = st["multiplayer"]["results"]["rows"];
    ASSERT_EQ(rows.size(), 2u) << st["multiplayer"];
    EXPECT_EQ(rows[0]["name"], me) << "each device shows itself first";
    EXPECT_EQ(st["multiplayer"]["results"]["coins"], "8");
    json prefs = g->Query("prefs");
    EXPECT_EQ(prefs["totalGamesWon_multiplayer"], 1);
    EXPECT_FALSE(prefs.contains("totalGamesWon_multiplayer_10Coins")) << "fewer than five solved";
    std::string id = st["multiplayer"]["playerId"];
    ASSERT_TRUE(Eventually([&] { return !MatchRows(Ledger(id)).empty(); }, 5)) << me;
    EXPECT_EQ(MatchRows(Ledger(id))[0]["delta"], 8) << me;
  }
}

// The master leaves by the back key while a second player waits: the leaver
// is back on the menu with no popup; the other becomes master, runs its own
// ten-second check and plays the bots.
TEST_F(Challenge, WhenTheMasterLeavesTheWaitingPlayerGetsBots) {
  auto ann = Game("ann", 3), bob = Game("bob", 5);
  ann->Do("click multiplayerButton");
  Await(*ann, "multiplayer.room.players", "==", "1", 20);
  bob->Do("click multiplayerButton");
  Await(*bob, "multiplayer.room.players", "==", "2", 20);
  EXPECT_FALSE(bob->State()["multiplayer"]["room"]["master"].get<bool>());
  ann->Do("key back");
  ann->Do("wait 1");
  json st = ann->State();
  EXPECT_FALSE(st["multiplayer"]["connected"].get<bool>());
  EXPECT_TRUE(st["multiplayer"]["players"].empty()) << "every player object is gone";
  EXPECT_TRUE(st["popups"].empty()) << st["popups"];
  EXPECT_EQ(st["gameState"], 0);
  Await(*bob, "multiplayer.room.master", "==", "true", 5);
  Await(*bob, "multiplayer.room.players", "==", "1", 5);
  bob->Do("wait 9");
  EXPECT_FALSE(bob->State()["multiplayer"]["botGame"].get<bool>()) << "not before its own 10 s";
  Await(*bob, "multiplayer.botGame", "==", "true", 3);
  Await(*bob, "multiplayer.isMultiplayer", "==", "true", 20);
  json mp = bob->State()["multiplayer"];
  int bots = 0;
  for (const auto& p : mp["players"]) bots += p["bot"].get<bool>();
  EXPECT_TRUE(bots >= 1 && bots <= 3) << mp;
  EXPECT_FALSE(mp["room"]["open"].get<bool>());
  ann->Do("wait 1");
  EXPECT_TRUE(ann->State()["popups"].empty()) << "nothing reaches the one who left";
}

// The server is killed mid-match and comes back on the same address: the room
// is gone, so both games end in the network popup; no match was paid; after
// "Ok" a new search meets again.
struct ChallengeRestart : Challenge {
  void SetUp() override {
    qtest::ServerProcess::Options o;
    o.timeScale = speed;
    o.samePort = true;
    server = std::make_unique<qtest::ServerProcess>(o);
  }
};

TEST_F(ChallengeRestart, AServerKilledMidMatchEndsInTheNetworkPopupAndANewMatchWorks) {
  auto ann = Game("ann", 3), bob = Game("bob", 5);
  auto meet = [&] {
    ann->Do("click multiplayerButton");
    Await(*ann, "multiplayer.room.players", "==", "1", 20);
    bob->Do("click multiplayerButton");
    Await(*bob, "multiplayer.room.players", "==", "2", 20);
    Await(*ann, "multiplayer.isMultiplayer", "==", "true", 15);
    Await(*bob, "multiplayer.isMultiplayer", "==", "true", 5);
  };
  meet();
  SolveLevels(*ann, 1);
  std::string annId = ann->State()["multiplayer"]["playerId"];
  server->kill9();
  server->start();
  for (GameProcess* g : {ann.get(), bob.get()}) {
    json popup;
    ASSERT_TRUE(Eventually([&] {
      g->Do("wait 0.5");
      json popups = g->State()["popups"];
      if (!popups.empty()) popup = popups[0];
      return !popup.is_null();
    }, 30)) << g->log();
    EXPECT_EQ(popup.value("title", ""), "Network Error!");
    g->Do("click MultiplayerPopup/yesButton");
    g->Do("wait 1");
    json st = g->State();
    EXPECT_EQ(st["gameState"], 0) << "Ok leads home";
    EXPECT_FALSE(st["multiplayer"]["isMultiplayer"].get<bool>());
  }
  EXPECT_TRUE(MatchRows(Ledger(annId)).empty()) << "an unfinished match pays nothing";
  meet();
  EXPECT_EQ(ann->State()["multiplayer"]["levels"], bob->State()["multiplayer"]["levels"]);
}

// A signed-in player's lone match against bots. The server pays the match
// itself from the solves it counted; the game's own "match" credit is refused
// (the server grants those coins alone) and the game ends on the server's
// balance, not on its own sum.
TEST_F(Challenge, ABotMatchWonBySignedInPlayerEndsOnTheServersBalance) {
  qtest::BackendSeed seed(server->http());
  qtest::Player p = seed.socialPlayer("77", "Ann");
  seed.setBalance(p, 50);
  GameProcess::Options o;
  o.dataDir = games.file("ann-social");
  o.server = server->url();
  o.socialToken = p.accessToken;
  o.prefs = GuestPrefs("Ann", 0);
  o.prefs.merge_patch({{"playerCredentials", "FBLogin"}, {"Userid", "FB$77"}, {"Coins", 50}});
  o.realtime = kSpeed;
  o.args = {"--now", "2026-12-24T10:00:00", "--seed", "177"};
  GameProcess ann(o);
  Await(ann, "backend.coinsSynced", "==", "true", 15);
  ann.Do("click multiplayerButton");
  Await(ann, "multiplayer.botGame", "==", "true", 25);
  Await(ann, "multiplayer.isMultiplayer", "==", "true", 25);
  json mp = ann.State()["multiplayer"];
  int bots = 0, badges = 0;
  for (const auto& pl : mp["players"]) bots += pl["bot"].get<bool>();
  for (const auto& sl : mp["slots"]) badges += sl["badge"].get<bool>();
  EXPECT_TRUE(bots >= 1 && bots <= 3) << mp;
  EXPECT_EQ(badges, bots) << "every bot carries the robot badge";

  SolveLevels(ann, 10);
  Await(ann, "multiplayer.isMultiplayer", "==", "false", 5);
  json results = ann.State()["multiplayer"]["results"];
  ASSERT_FALSE(results["rows"].empty());
  EXPECT_EQ(results["rows"][0]["name"], "Ann");
  EXPECT_FALSE(results["rows"][0]["bot"].get<bool>());
  EXPECT_EQ(results["coins"], "20");

  ASSERT_TRUE(Eventually([&] { return !MatchRows(seed.ledger(p)).empty(); }, 5)) << seed.ledger(p);
  json rows = MatchRows(seed.ledger(p));
  ASSERT_EQ(rows.size(), 1u) << rows;
  EXPECT_EQ(rows[0]["delta"], 20) << "the ten solves the server counted";
  int64_t serverBalance = server->http().get("/v1/inventory", p.session).json()["virtualCurrency"]["CN"];
  EXPECT_EQ(serverBalance, 70);
  // The game keeps playing its frames while the balance settles.
  EXPECT_TRUE(Eventually([&] {
    ann.Do("wait 0.5");
    return ann.State()["global"]["coins"] == serverBalance;
  }, 20)) << ann.State()["global"]["coins"] << " on the screen, " << serverBalance << " on the server\n" << ann.log();
  ann.Do("wait 2");
  EXPECT_EQ(ann.State()["global"]["coins"], serverBalance) << "and it stays there";
  EXPECT_EQ(ann.Query("prefs")["Coins"], serverBalance);
  EXPECT_EQ(MatchRows(seed.ledger(p)).size(), 1u) << "paid once";
  EXPECT_NE(ann.log().find("refused"), std::string::npos) << "the game's own match credit was refused";
}

TEST_F(Challenge, ForgedMessagesAreRefusedAndTheHonestScreenStaysAsItWas) {
  {
    RawClient anonymous(server->port(), "");
    EXPECT_TRUE(anonymous.Next("connected", 3).is_null());
    EXPECT_EQ(anonymous.closeCode(), 4001) << "no token";
  }
  auto ann = Game("ann", 3);
  ann->Do("click multiplayerButton");
  Await(*ann, "multiplayer.room.players", "==", "1", 15);
  std::string room = ann->State()["multiplayer"]["room"]["id"];
  RawClient eve(server->port(), DeviceToken("device-eve-0001"));
  eve.Send({{"t", "hello"}, {"v", 1}, {"gameVersion", "0.1.0"}, {"name", "Eve"}, {"avatar", 2}});
  ASSERT_FALSE(eve.Next("connected").is_null());
  eve.Send({{"t", "joinRoom"}, {"req", 1}, {"room", room}});
  json joinedEve = eve.Next("joined");
  ASSERT_FALSE(joinedEve.is_null());
  eve.Send({{"t", "instantiate"}, {"req", 2}, {"prefab", "Player"}});
  json spawned = eve.Next("spawned");
  ASSERT_FALSE(spawned.is_null());
  int eveView = spawned["view"];
  Await(*ann, "multiplayer.room.players", "==", "2", 5);

  struct Case {
    const char* what;
    json message;
    const char* code;
  };
  const std::vector<Case> before = {
      {"a non-master RemoveLoading",
       {{"t", "rpc"}, {"view", 2}, {"method", "RemoveLoading"}, {"args", {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}}},
       "notMaster"},
      {"setOpen by a non-master", {{"t", "setOpen"}, {"open", false}}, "notMaster"},
      {"a solve before any match", {{"t", "state"}, {"view", eveView}, {"d", {{"level", 0.1}, {"myRank", 1}}}}, "noMatch"},
  };
  for (const auto& c : before) {
    eve.Send(c.message);
    json e = eve.Next("error");
    EXPECT_EQ(e.value("code", ""), c.code) << c.what;
  }
  json st = ann->State();
  EXPECT_FALSE(st["multiplayer"]["isMultiplayer"].get<bool>());
  EXPECT_TRUE(st["multiplayer"]["room"]["open"].get<bool>());

  Await(*ann, "multiplayer.isMultiplayer", "==", "true", 15);
  ASSERT_FALSE(eve.Next("rpc").is_null());
  json levels = ann->State()["multiplayer"]["levels"];
  int annView = 0;
  for (const auto& v : joinedEve["views"])
    if (v["view"] != eveView) annView = v["view"];
  const std::vector<Case> during = {
      {"a second RemoveLoading",
       {{"t", "rpc"}, {"view", 2}, {"method", "RemoveLoading"}, {"args", {{11, 12, 13, 14, 15, 16, 17, 18, 19, 20}}}},
       "notMaster"},
      {"myRank +2", {{"t", "state"}, {"view", eveView}, {"d", {{"level", 0.2}, {"myRank", 2}}}}, "badRank"},
      {"a write to Ann's view", {{"t", "state"}, {"view", annView}, {"d", {{"level", 0.9}, {"myRank", 9}}}}, "notOwner"},
      {"a write to Ranks", {{"t", "state"}, {"view", eveView}, {"d", {{"Ranks", 0}}}}, "ranksServerOwned"},
  };
  for (const auto& c : during) {
    eve.Send(c.message);
    json e = eve.Next("error");
    EXPECT_EQ(e.value("code", ""), c.code) << c.what;
  }
  // Solves 0.2 s apart (server time): the second is refused.
  std::this_thread::sleep_for(std::chrono::milliseconds(400));  // over a second of server time
  eve.Send({{"t", "state"}, {"view", eveView}, {"d", {{"level", 0.1}, {"myRank", 1}}}});
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  eve.Send({{"t", "state"}, {"view", eveView}, {"d", {{"level", 0.2}, {"myRank", 2}}}});
  EXPECT_EQ(eve.Next("error").value("code", ""), "tooFast");

  RawClient late(server->port(), DeviceToken("device-late-0001"));
  late.Send({{"t", "hello"}, {"v", 1}, {"gameVersion", "0.1.0"}, {"name", "Late"}});
  late.Next("connected");
  late.Send({{"t", "joinRoom"}, {"req", 3}, {"room", room}});
  EXPECT_EQ(late.Next("joinRoomFailed").value("code", ""), "closed") << "a join to a closed room";

  ann->Do("wait 1");
  st = ann->State();
  EXPECT_TRUE(st["multiplayer"]["isMultiplayer"].get<bool>());
  EXPECT_EQ(st["multiplayer"]["levels"], levels);
  EXPECT_EQ(st["multiplayer"]["Ranks"], 4);
  for (const auto& p : st["multiplayer"]["players"]) {
    if (p["mine"].get<bool>()) EXPECT_EQ(p["myRank"], 0);
    else EXPECT_EQ(p["myRank"], 1) << "only Eve's honest solve counts";
  }
  EXPECT_TRUE(st["popups"].empty()) << st["popups"];

  // Frames the transport refuses close the connection.
  late.SendText(std::string(5000, 'x'));
  late.Next("nothing", 3);
  EXPECT_EQ(late.closeCode(), 1009) << "a message over 4 KB";
  RawClient garbled(server->port(), DeviceToken("device-garbled-01"));
  garbled.SendText("{\"t\":");
  garbled.Next("nothing", 3);
  EXPECT_EQ(garbled.closeCode(), 4008) << "a malformed message";
}

TEST_F(Challenge, AFullRoomTakesNoFifthPlayer) {
  std::vector<std::unique_ptr<RawClient>> four;
  std::string room;
  for (int i = 0; i < 5; ++i) {
    auto c = std::make_unique<RawClient>(server->port(), DeviceToken("device-four-000" + std::to_string(i)));
    c->Send({{"t", "hello"}, {"v", 1}, {"gameVersion", "0.1.0"}, {"name", "P" + std::to_string(i)}});
    c->Next("connected");
    if (i == 0) {
      c->Send({{"t", "createRoom"}, {"req", 1}, {"maxPlayers", 4}, {"playerTtlMs", 60000}});
      room = c->Next("joined").value("room", "");
    } else {
      c->Send({{"t", "joinRoom"}, {"req", 1}, {"room", room}});
      if (i < 4) EXPECT_FALSE(c->Next("joined").is_null());
      else EXPECT_EQ(c->Next("joinRoomFailed").value("code", ""), "full");
    }
    four.push_back(std::move(c));
  }
}

}  // namespace
