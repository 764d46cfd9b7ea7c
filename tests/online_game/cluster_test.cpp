// Three quibbly-server processes on one PostgreSQL and one Redis, as an
// operator runs them behind a proxy: the room directory in Redis sends each
// player to the room (and the server) a random join picks, rooms live in one
// process each, and a lost server or a lost Redis ends only what it held.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <thread>

#include "OnlineServer.h"
#include "GameProcess.h"
#include "online/BackendSeed.h"
#include "online/PostgresProcess.h"
#include "online/RedisProcess.h"
#include "online/RoomSocket.h"
#include "online/ServerProcess.h"
#include "online/TempDir.h"

using nlohmann::json;

namespace {

constexpr double kSpeed = 2;  // games and servers run twice as fast

json GuestPrefs(const std::string& name, int avatar) {
  return {{"dateTime", "662380416000000000"}, {"TotalSpinsLeft", 1}, {"playerCredentials", "INGLogin"},
          {"Userid", "ING$" + std::to_string(avatar)}, {"UserName", name},
          {"MultiplayerdateTime", "-8584035004844442475"}};
}


// The node a room id names: "r-<node>-<n>".
std::string NodeOf(const std::string& room) {
  const size_t a = room.find('-'), b = room.rfind('-');
  return a == std::string::npos || b <= a ? "" : room.substr(a + 1, b - a - 1);
}

struct Cluster : ::testing::Test {
  std::unique_ptr<qtest::PostgresProcess> pg;
  std::unique_ptr<qtest::RedisProcess> redis;
  std::vector<std::unique_ptr<qtest::ServerProcess>> nodes;
  qtest::TempDir games{"quibbly-cluster"};

  void SetUp() override {
    if (!qtest::PostgresProcess::installed()) GTEST_SKIP() << "PostgreSQL is not installed";
    if (!qtest::RedisProcess::installed()) GTEST_SKIP() << "Redis is not installed";
    pg = std::make_unique<qtest::PostgresProcess>();
    const std::string db = pg->createDatabase("quibbly");
    redis = std::make_unique<qtest::RedisProcess>();
    for (int i = 0; i < 3; ++i) {
      qtest::ServerProcess::Options o;
      o.db = db;
      o.timeScale = kSpeed;
      // A dropped seat is held 4 s of server time (2 s here).
      o.args = {"--redis", redis->url(), "--node-id", "n" + std::to_string(i), "--player-ttl-ms", "4000"};
      nodes.push_back(std::make_unique<qtest::ServerProcess>(o));
    }
    // Every node has said it is alive.
    ASSERT_TRUE(Eventually([&] { return redis->cli({"zcard", "qs:nodes"}) == "3"; }, 10)) << redis->log();
  }

  std::unique_ptr<GameProcess> Game(const std::string& name, int avatar, int node) {
    GameProcess::Options o;
    o.dataDir = games.file(name);
    o.server = nodes[node]->url();
    o.prefs = GuestPrefs(name, avatar);
    o.realtime = kSpeed;
    o.args = {"--now", "2026-12-24T10:00:00", "--seed", std::to_string(100 + avatar)};
    return std::make_unique<GameProcess>(o);
  }
  std::string Guest(int node, const std::string& device) {
    return qtest::BackendSeed(nodes[node]->http()).devicePlayer(device).session;
  }
  int PortOf(const std::string& wsUrl) {
    const size_t colon = wsUrl.rfind(':');
    return std::stoi(wsUrl.substr(colon + 1));
  }
  int NodeOfPort(int port) {
    for (size_t n = 0; n < nodes.size(); ++n)
      if (nodes[n]->port() == port) return int(n);
    return -1;
  }
};

void Await(GameProcess& g, const std::string& path, const std::string& op, const std::string& v, double s) {
  std::string why;
  ASSERT_TRUE(g.Await(path, op, v, s, &why)) << why << "\n" << g.log();
}

// The own player's solved count (asked again when a state comes without it).
int MyRank(GameProcess& g) {
  for (int attempt = 0; attempt < 5; ++attempt) {
    const json players = g.State()["multiplayer"]["players"];
    if (players.is_array())
      for (const auto& p : players)
        if (p.value("mine", false)) return p.value("myRank", -1);
    g.Do("wait 0.1");
  }
  return -1;
}

void SolveLevels(GameProcess& g, int count) {
  json levels = g.State()["multiplayer"]["levels"];
  for (int i = 0; i < count; ++i) {
    Await(g, "game.levelFile", "==", levels[i].dump(), 10);
    g.Do("wait 2");
    g.SolveLevel();
    for (int t = 0; t < 100 && MyRank(g) < i + 1; ++t) g.Do("wait 0.2");
    ASSERT_EQ(MyRank(g), i + 1) << "level " << levels[i] << g.State()["multiplayer"].dump().substr(0, 1500) << g.log().substr(0, 3000);
  }
}

TEST_F(Cluster, EightGamesOnRandomNodesFillTwoRoomsAndALostNodeEndsOnlyItsRoom) {
  // Each game talks to a node picked at random (fixed here, so a failure repeats).
  const int entry[8] = {1, 0, 2, 2, 0, 1, 2, 0};
  std::vector<std::unique_ptr<GameProcess>> g;
  for (int i = 0; i < 8; ++i) g.push_back(Game("p" + std::to_string(i), i + 1, entry[i]));
  for (auto& game : g) game->Do("wait 1");  // every game scene is up
  for (int i = 0; i < 8; ++i) {
    g[i]->Do("click multiplayerButton");
    Await(*g[i], "multiplayer.room.players", ">=", "1", 20);
  }
  std::map<std::string, std::vector<int>> rooms;
  for (int i = 0; i < 8; ++i) {
    Await(*g[i], "multiplayer.isMultiplayer", "==", "true", 20);
    rooms[g[i]->State()["multiplayer"]["room"]["id"].get<std::string>()].push_back(i);
  }
  ASSERT_EQ(rooms.size(), 2u) << json(rooms).dump();
  for (const auto& [id, members] : rooms) {
    EXPECT_EQ(members.size(), 4u) << id;
    for (int i : members) EXPECT_EQ(g[i]->State()["multiplayer"]["room"]["players"], 4) << id;
  }
  const std::string lostRoom = rooms.begin()->first, keptRoom = rooms.rbegin()->first;
  ASSERT_NE(NodeOf(lostRoom), NodeOf(keptRoom)) << "a new room goes to the least loaded node";

  // The node holding the first room dies.
  const int dead = std::stoi(NodeOf(lostRoom).substr(1));
  nodes[dead]->kill9();
  const auto killed = std::chrono::steady_clock::now();
  // The other room plays on: its first player solves two levels, then the
  // three others quit; once their seats lapse the match ends, that player the
  // winner.
  const std::vector<int> kept = rooms[keptRoom];
  SolveLevels(*g[kept[0]], 2);
  if (HasFailure())
    for (auto& n : nodes) std::cerr << "---- node log\n" << (n->running() ? n->log() : std::string("(dead)")) << "\n";
  for (size_t k = 1; k < kept.size(); ++k) EXPECT_EQ(g[kept[k]]->Quit(), 0);
  Await(*g[kept[0]], "multiplayer.isMultiplayer", "==", "false", 20);
  const json results = g[kept[0]]->State()["multiplayer"]["results"];
  ASSERT_FALSE(results["rows"].empty()) << g[kept[0]]->log();
  EXPECT_EQ(results["rows"][0]["name"], "p" + std::to_string(kept[0]));
  EXPECT_TRUE(g[kept[0]]->State()["popups"].empty()) << g[kept[0]]->State()["popups"];
  // Its players learn that their match is gone.
  for (int i : rooms[lostRoom]) {
    Await(*g[i], "popups.0.class", "==", "\"MultiplayerPopup\"", 30);
  }
  // The dead node is out of the directory within 5 s of its death.
  EXPECT_TRUE(Eventually([&] { return redis->cli({"exists", "qs:node:n" + std::to_string(dead)}) == "0"; },
                    std::max(0.0, 5 - std::chrono::duration<double>(std::chrono::steady_clock::now() - killed).count()) + 0.5));
  EXPECT_TRUE(Eventually([&] { return redis->cli({"zcard", "qs:nodes"}) == "2"; }, 3));
}

TEST_F(Cluster, ARandomJoinIsSentToTheRoomsNodeWithASeatThatWorksOnce) {
  // Ann's room is on the first node.
  qtest::RoomSocket annSocket(nodes[0]->port(), Guest(0, "ann-device-1"));
  qtest::RoomSocket* ann = &annSocket;
  ASSERT_FALSE(ann->hello("Ann").is_null());
  ann->send({{"t", "createRoom"}, {"req", 1}, {"maxPlayers", 4}, {"playerTtlMs", 60000}, {"here", true}});
  const json joined = ann->next("joined");
  ASSERT_FALSE(joined.is_null());
  const std::string room = joined["room"];
  const std::string owner = NodeOf(room);
  EXPECT_EQ(owner, "n0");
  ASSERT_TRUE(Eventually([&] { return redis->cli({"zcard", "qs:open:0.1.0"}) == "1"; }, 5));

  // Bob asks another node: it reserves his seat and sends him to the owner.
  const int other = owner == "n1" ? 2 : 1;
  qtest::RoomSocket bob(nodes[other]->port(), Guest(other, "bob-device-1"));
  ASSERT_FALSE(bob.hello("Bob").is_null());
  bob.send({{"t", "joinRandom"}, {"req", 1}});
  const json redirect = bob.next("redirect");
  ASSERT_FALSE(redirect.is_null());
  EXPECT_EQ(redirect["room"], room);
  const int ownerNode = std::stoi(owner.substr(1));
  EXPECT_EQ(PortOf(redirect["url"]), nodes[ownerNode]->port());
  qtest::RoomSocket bobThere(nodes[ownerNode]->port(), Guest(ownerNode, "bob-device-1"));
  ASSERT_FALSE(bobThere.hello("Bob").is_null());
  bobThere.send({{"t", "joinRoom"}, {"req", 2}, {"room", room}, {"seat", redirect["seat"]}});
  ASSERT_FALSE(bobThere.next("joined").is_null());
  EXPECT_FALSE(ann->next("playerJoined").is_null());

  // The same seat twice: refused.
  qtest::RoomSocket eve(nodes[ownerNode]->port(), Guest(ownerNode, "eve-device-1"));
  ASSERT_FALSE(eve.hello("Eve").is_null());
  eve.send({{"t", "joinRoom"}, {"req", 3}, {"room", room}, {"seat", redirect["seat"]}});
  const json refused = eve.next("joinRoomFailed");
  ASSERT_FALSE(refused.is_null());
  EXPECT_EQ(refused["code"], "noSeat");
}

TEST_F(Cluster, WithRedisStoppedNewSearchesAreRefusedWhileRunningRoomsGoOn) {
  qtest::RoomSocket ann(nodes[0]->port(), Guest(0, "ann-device-2"));
  ASSERT_FALSE(ann.hello("Ann").is_null());
  ann.send({{"t", "createRoom"}, {"req", 1}, {"maxPlayers", 4}, {"playerTtlMs", 60000}, {"here", true}});
  const json joined = ann.next("joined");
  ASSERT_FALSE(joined.is_null());

  redis->stop();
  // A new search: no directory, so "Server Busy!" on the game.
  auto late = Game("late", 9, 1);
  late->Do("wait 1");
  late->Do("click multiplayerButton");
  // (Game time runs only inside its commands: await, not a poll of its state.)
  Await(*late, "popups.0.class", "==", "\"MultiplayerPopup\"", 20);
  EXPECT_EQ(late->State()["popups"][0]["title"], "Server Busy!") << late->State()["popups"];
  // The room that runs goes on: a player who knows it joins it on its node.
  qtest::RoomSocket bob(nodes[0]->port(), Guest(0, "bob-device-2"));
  ASSERT_FALSE(bob.hello("Bob").is_null());
  bob.send({{"t", "joinRoom"}, {"req", 1}, {"room", joined["room"]}});
  EXPECT_FALSE(bob.next("joined").is_null());
  EXPECT_FALSE(ann.next("playerJoined").is_null());

  // Redis comes back (empty): the heartbeats fill the directory again.
  redis->start();
  ASSERT_TRUE(Eventually([&] { return redis->cli({"zcard", "qs:nodes"}) == "3"; }, 10));
  qtest::RoomSocket cy(nodes[2]->port(), Guest(2, "cy-device-2"));
  ASSERT_FALSE(cy.hello("Cy").is_null());
  cy.send({{"t", "joinRandom"}, {"req", 1}});
  const json redirect = cy.next("redirect");
  ASSERT_FALSE(redirect.is_null());
  EXPECT_EQ(redirect["room"], joined["room"]);
}

TEST_F(Cluster, RoomsAskedForAtOnceSpreadOverTheNodes) {
  // Nine players on one node ask for a new room within a few milliseconds,
  // before any heartbeat can count them: the rooms still spread.
  constexpr int kRooms = 9;
  std::vector<std::unique_ptr<qtest::RoomSocket>> makers;
  for (int i = 0; i < kRooms; ++i) {
    makers.push_back(std::make_unique<qtest::RoomSocket>(nodes[0]->port(), Guest(0, "maker-device-" + std::to_string(i))));
    ASSERT_FALSE(makers.back()->hello("Maker").is_null());
  }
  for (auto& m : makers) m->send({{"t", "createRoom"}, {"req", 1}, {"maxPlayers", 4}, {"playerTtlMs", 60000}});
  std::map<int, int> roomsOn;  // node → rooms sent there
  for (auto& m : makers) {
    const json answer = m->nextOf({"redirect", "joined"});
    ASSERT_FALSE(answer.is_null());
    roomsOn[answer["t"] == "joined" ? 0 : NodeOfPort(PortOf(answer["url"]))]++;
  }
  EXPECT_GE(roomsOn.size(), 2u);
  for (auto [node, n] : roomsOn) EXPECT_LE(n, 6) << "node " << node;
}

TEST_F(Cluster, SearchesCloseTogetherFillEveryRoomWithoutRefusingASeat) {
  // Rooms of four, each with its maker, and three searchers a room arriving
  // a few milliseconds apart on all nodes: seats are taken while others
  // still search, and every seat handed out must be there when presented.
  constexpr int kRooms = 30, kSearchers = 3 * kRooms;
  std::vector<std::unique_ptr<qtest::RoomSocket>> makers;
  for (int r = 0; r < kRooms; ++r) {
    makers.push_back(std::make_unique<qtest::RoomSocket>(nodes[r % 3]->port(), Guest(r % 3, "holder-" + std::to_string(r))));
    ASSERT_FALSE(makers.back()->hello("Holder").is_null());
    makers.back()->send({{"t", "createRoom"}, {"req", 1}, {"maxPlayers", 4}, {"playerTtlMs", 60000}, {"here", true}});
    ASSERT_FALSE(makers.back()->next("joined").is_null());
  }
  ASSERT_TRUE(Eventually([&] { return redis->cli({"zcard", "qs:open:0.1.0"}) == std::to_string(kRooms); }, 5));
  std::vector<std::string> tokens;
  for (int i = 0; i < kSearchers; ++i) tokens.push_back(Guest(i % 3, "searcher-" + std::to_string(i)));

  // Each searcher keeps its connections until all are done (a closed one would free its seat).
  std::vector<std::string> outcome(kSearchers);
  std::vector<std::unique_ptr<qtest::RoomSocket>> first(kSearchers), seated(kSearchers);
  std::vector<std::thread> threads;
  for (int i = 0; i < kSearchers; ++i)
    threads.emplace_back([&, i] {
      std::this_thread::sleep_for(std::chrono::milliseconds(i / 3));
      first[i] = std::make_unique<qtest::RoomSocket>(nodes[i % 3]->port(), tokens[i]);
      if (first[i]->hello("Searcher").is_null()) return void(outcome[i] = "no hello");
      first[i]->send({{"t", "joinRandom"}, {"req", 1}});
      const json a = first[i]->nextOf({"joined", "redirect", "joinRandomFailed"});
      if (a.is_null() || a["t"] != "redirect") return void(outcome[i] = a.is_null() ? "no answer" : a["t"] == "joined" ? "joined" : a.dump());
      seated[i] = std::make_unique<qtest::RoomSocket>(PortOf(a["url"]), tokens[i]);
      if (seated[i]->hello("Searcher").is_null()) return void(outcome[i] = "no hello there");
      seated[i]->send({{"t", "joinRoom"}, {"req", 2}, {"room", a["room"]}, {"seat", a["seat"]}});
      const json b = seated[i]->nextOf({"joined", "joinRoomFailed"});
      outcome[i] = b.is_null() ? "no answer there" : b["t"] == "joined" ? "joined" : b.dump();
    });
  for (auto& t : threads) t.join();
  for (int i = 0; i < kSearchers; ++i) EXPECT_EQ(outcome[i], "joined") << "searcher " << i;
}

}  // namespace
