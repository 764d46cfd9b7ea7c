// Faults under real processes: the database going away and coming back, a
// full disk under the SQLite file, and a room client whose connection stalls
// or is reset on a TCP proxy while the other rooms go on. (A server killed with
// SIGKILL after acknowledged operations is durability_test.cpp.)
#include "online/BackendSeed.h"
#include "online/PostgresProcess.h"
#include "online/RoomSocket.h"
#include "online/ServerProcess.h"
#include "online/TcpProxy.h"
#include "online/TempDir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/mount.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

qtest::HttpResult Add(const qtest::TestHttp& http, const qtest::Player& p, const std::string& opId) {
  return http.post("/v1/wallet/CN/add", {{"opId", opId}, {"amount", 5}, {"reason", "level"}}, p.session);
}

// Per-account limits stay out of the way of the loops below.
const char* kNoRateLimit = R"({"backend":{"rateLimit":{"perSecond":100000,"burst":100000}}})";

TEST(Faults, PostgresStoppedMidRunGives503AndTheServerRecoversWhenItIsBack) {
  if (!qtest::PostgresProcess::installed()) GTEST_SKIP() << "PostgreSQL is not installed";
  qtest::PostgresProcess pg;
  qtest::ServerProcess::Options options;
  options.db = pg.createDatabase("faults");
  options.config = kNoRateLimit;
  qtest::ServerProcess server(options);
  const auto http = server.http();
  qtest::BackendSeed seed(http);
  const auto p = seed.socialPlayer("42");
  ASSERT_EQ(Add(http, p, "before").status, 200);

  pg.stop();
  // Reads, writes and sign-ins all answer, with 503, instead of hanging.
  double slowest = 0;
  for (int i = 0; i < 5; ++i) {
    const auto t = Clock::now();
    const auto add = Add(http, p, "during-" + std::to_string(i));
    EXPECT_EQ(add.status, 503) << add.body;
    EXPECT_EQ(http.get("/v1/inventory", p.session).status, 503);
    slowest = std::max(slowest, SecondsSince(t));
  }
  RecordProperty("slowest_503_pair_seconds", std::to_string(slowest));
  EXPECT_EQ(http.get("/healthz").status, 200) << "the process itself stays up";
  // A room connection whose token cannot be checked is told to try again
  // later, not that its token is bad (the game would forget it).
  qtest::RoomSocket room(server.port(), p.session);
  EXPECT_TRUE(room.next("connected", 10).is_null());
  EXPECT_EQ(room.closeCode(), 1013);

  pg.start();
  // The pool opens a new connection on the next job; the operation refused
  // meanwhile goes through once when the game sends it again.
  int status = 0;
  for (int i = 0; i < 100 && status != 200; ++i) {
    status = Add(http, p, "during-0").status;
    if (status != 200) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_EQ(status, 200) << server.log();
  EXPECT_EQ(Add(http, p, "during-0").json().value("replayed", false), true);
  const json ledger = seed.ledger(p);
  EXPECT_EQ(ledger["balance"], 10);
  EXPECT_EQ(ledger["ledger"].size(), 2u);
}

// A small tmpfs under the SQLite file, unmounted however the test ends.
class SmallDisk {
 public:
  explicit SmallDisk(const std::string& dir, const char* size) : dir_(dir) {
    mounted_ = mount("tmpfs", dir.c_str(), "tmpfs", 0, (std::string("size=") + size).c_str()) == 0;
  }
  ~SmallDisk() {
    if (mounted_) umount2(dir_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  // Writes a file until the disk is full; returns its path.
  std::string fill() const {
    const std::string path = dir_ + "/filler";
    std::ofstream out(path, std::ios::binary);
    const std::string block(4096, 'f');
    for (int i = 0; i < 100000 && out; ++i) out.write(block.data(), std::streamsize(block.size()));
    return path;
  }

 private:
  std::string dir_;
  bool mounted_ = false;
};

std::string IntegrityCheck(const std::string& path) {
  sqlite3* db = nullptr;
  std::string result = "cannot open";
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "pragma integrity_check", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
      result = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return result;
}

TEST(Faults, AFullDiskRefusesWritesWithoutLosingOrCorruptingAnything) {
  qtest::TempDir dir("quibbly-fulldisk");
  SmallDisk disk(dir.path(), "4m");
  if (!disk.mounted()) GTEST_SKIP() << "mounting a small tmpfs needs root";
  qtest::ServerProcess::Options options;
  options.db = "sqlite:" + dir.file("q.db");
  options.config = kNoRateLimit;
  qtest::ServerProcess server(options);
  const auto http = server.http();
  qtest::BackendSeed seed(http);
  const auto p = seed.socialPlayer("42");
  ASSERT_EQ(Add(http, p, "first").status, 200);

  const std::string filler = disk.fill();
  // Writes may still land in the log's reused pages for a while; then they are
  // refused with 503, and everything acknowledged stays.
  std::vector<std::string> acknowledged = {"first"};
  int refused = 0;
  for (int i = 0; i < 2000 && refused < 5; ++i) {
    const std::string opId = "full-" + std::to_string(i);
    const auto r = Add(http, p, opId);
    if (r.status == 200) acknowledged.push_back(opId);
    else if (r.status == 503) ++refused;
    else ADD_FAILURE() << "status " << r.status << ": " << r.body;
  }
  ASSERT_EQ(refused, 5) << "the full disk never refused a write";
  EXPECT_EQ(http.get("/v1/inventory", p.session).status, 200) << "reads go on";
  EXPECT_EQ(http.get("/healthz").status, 200);

  std::filesystem::remove(filler);
  int status = 0;
  for (int i = 0; i < 50 && status != 200; ++i) {
    status = Add(http, p, "after").status;
    if (status != 200) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_EQ(status, 200) << "writes come back once there is room";
  acknowledged.push_back("after");
  EXPECT_EQ(server.stop(), 0);
  EXPECT_EQ(IntegrityCheck(dir.file("q.db")), "ok");

  server.start();
  const json ledger = qtest::BackendSeed(server.http()).ledger(p);  // a new port
  std::set<std::string> stored;
  for (const auto& row : ledger["ledger"]) stored.insert(row["opId"].get<std::string>());
  for (const auto& opId : acknowledged) EXPECT_TRUE(stored.count(opId)) << opId << " was acknowledged";
  EXPECT_EQ(ledger["balance"], int64_t(acknowledged.size()) * 5);
}

// A device (guest) session for a room connection.
std::string Guest(const qtest::TestHttp& http) {
  static int n = 0;
  return qtest::BackendSeed(http).devicePlayer("fault-device-" + std::to_string(++n)).session;
}

// Two guests in a room; the first goes through `proxy`.
struct ProxiedRoom {
  std::unique_ptr<qtest::RoomSocket> a, b;
  json aJoined;
  std::string aToken;
};

ProxiedRoom MeetInARoom(uint16_t proxyPort, uint16_t serverPort) {
  const qtest::TestHttp http(serverPort);
  ProxiedRoom r;
  r.aToken = Guest(http);
  r.a = std::make_unique<qtest::RoomSocket>(proxyPort, r.aToken);
  EXPECT_FALSE(r.a->hello("Ann").is_null());
  r.a->send({{"t", "createRoom"}, {"req", 1}, {"maxPlayers", 4}, {"playerTtlMs", 60000}});
  const json joined = r.a->next("joined");
  r.aJoined = joined;
  r.b = std::make_unique<qtest::RoomSocket>(serverPort, Guest(http));
  EXPECT_FALSE(r.b->hello("Bob").is_null());
  r.b->send({{"t", "joinRoom"}, {"req", 1}, {"room", joined.value("room", "")}});
  EXPECT_FALSE(r.b->next("joined").is_null());
  EXPECT_FALSE(r.a->next("playerJoined").is_null());
  return r;
}

// Another room keeps serving joins, each answered like the first.
void OtherRoomsGoOn(uint16_t port, int joins) {
  const qtest::TestHttp http(port);
  qtest::RoomSocket host(port, Guest(http));
  ASSERT_FALSE(host.hello("Cat").is_null());
  host.send({{"t", "createRoom"}, {"req", 1}, {"maxPlayers", 4}, {"playerTtlMs", 0}});
  const std::string room = host.next("joined").value("room", "");
  for (int i = 0; i < joins; ++i) {
    qtest::RoomSocket guest(port, Guest(http));
    ASSERT_FALSE(guest.hello("Dan").is_null());
    guest.send({{"t", "joinRoom"}, {"req", 1}, {"room", room}});
    ASSERT_FALSE(guest.next("joined", 3).is_null()) << "join " << i;
    ASSERT_FALSE(host.next("playerJoined", 3).is_null()) << "join " << i;
    guest.send({{"t", "leave"}});
    ASSERT_FALSE(host.next("playerLeft", 3).is_null()) << "leave " << i;
  }
}

TEST(Faults, AStalledRoomClientIsClosedWhileOtherRoomsGoOn) {
  qtest::ServerProcess::Options options;
  options.args = {"--pong-wait-ms", "1500"};
  qtest::ServerProcess server(options);
  qtest::TcpProxy proxy(server.port());
  ProxiedRoom room = MeetInARoom(proxy.port(), server.port());
  ASSERT_EQ(proxy.connections(), 1u);

  // The first player's connection stops moving both ways: it no longer reads
  // the server's frames nor answers its pings.
  proxy.set(0, qtest::TcpProxy::Mode::Pause);
  const auto t = Clock::now();
  OtherRoomsGoOn(server.port(), 5);
  const json left = room.b->next("playerLeft", 10);
  ASSERT_FALSE(left.is_null()) << "the stalled player was never let go\n" << server.log();
  EXPECT_EQ(left.value("inactive", false), true) << "its seat is held for the time-to-live";
  RecordProperty("stalled_client_closed_after_seconds", std::to_string(SecondsSince(t)));
}

TEST(Faults, AResetConnectionHoldsTheSeatForAResume) {
  qtest::ServerProcess server;
  qtest::TcpProxy proxy(server.port());
  ProxiedRoom room = MeetInARoom(proxy.port(), server.port());
  proxy.reset(0);
  const json left = room.b->next("playerLeft", 5);
  ASSERT_FALSE(left.is_null());
  EXPECT_EQ(left.value("inactive", false), true);
  // The player comes back on a new connection with the seat's session.
  qtest::RoomSocket again(server.port(), room.aToken);
  ASSERT_FALSE(again.hello("Ann").is_null());
  again.send({{"t", "resume"}, {"room", room.aJoined["room"]}, {"session", room.aJoined["session"]}});
  const json joined = again.next("joined");
  ASSERT_FALSE(joined.is_null());
  EXPECT_EQ(joined["actor"], room.aJoined["actor"]);
  EXPECT_FALSE(room.b->next("playerReturned").is_null());
}

TEST(Faults, ABlackholedConnectionIsTimedOutWithoutHoldingTheOthers) {
  qtest::ServerProcess::Options options;
  options.args = {"--pong-wait-ms", "1500"};
  qtest::ServerProcess server(options);
  qtest::TcpProxy proxy(server.port());
  ProxiedRoom room = MeetInARoom(proxy.port(), server.port());
  // Everything either way is read and dropped: the server's pings go unanswered.
  proxy.set(0, qtest::TcpProxy::Mode::Blackhole);
  OtherRoomsGoOn(server.port(), 3);
  const json left = room.b->next("playerLeft", 10);
  ASSERT_FALSE(left.is_null()) << server.log();
  EXPECT_EQ(left.value("inactive", false), true);
}

}  // namespace
