// The embedded default: with the configured server on this machine and not
// running, the game starts one; two games started together share it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <netinet/in.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "GameProcess.h"
#include "online/TempDir.h"
#include "online/TestHttp.h"

namespace {

// A port no one listens on now (the OS's pick; closed again at once).
int FreePort() {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  close(s);
  return ntohs(a.sin_port);
}

// Stops the server the game started, by the pid it recorded.
struct StopRecordedServer {
  std::string pidFile;
  ~StopRecordedServer() {
    std::ifstream in(pidFile);
    int pid = 0;
    if (in >> pid && pid > 0) kill(pid, SIGTERM);
  }
};

// Two games started together on one data folder: one of them plays (one game
// per folder, so that neither undoes the other's saves) and starts the one
// server; the other says the folder is taken.
TEST(LocalServer, TwoGamesStartedTogetherOnOneFolderRunOneGameAndOneServer) {
  qtest::TempDir dir{"quibbly-local-server"};
  std::string data = dir.file("data");
  std::filesystem::create_directories(data);
  int port = FreePort();
  std::ofstream(data + "/config.json")
      << nlohmann::json{{"services",
                         {{"server", {{"mode", "local"}}},
                          {"backend", {{"url", "http://127.0.0.1:" + std::to_string(port)}}}}}}
             .dump();
  StopRecordedServer stop{data + "/server/server.pid"};
  GameProcess::Options o;
  o.dataDir = data;
  GameProcess a(o), b(o);
  const bool aRuns = a.State().is_object(), bRuns = b.State().is_object();
  ASSERT_NE(aRuns, bRuns) << a.log() << "\n---\n" << b.log();
  GameProcess& running = aRuns ? a : b;
  GameProcess& refused = aRuns ? b : a;
  EXPECT_NE(refused.log().find("already running on the data folder"), std::string::npos) << refused.log();
  EXPECT_EQ(qtest::TestHttp(port).get("/healthz").status, 200);
  std::ifstream log(data + "/server/server.log");
  std::string text((std::istreambuf_iterator<char>(log)), {});
  size_t starts = 0;
  for (size_t at = text.find("listening"); at != std::string::npos; at = text.find("listening", at + 1)) ++starts;
  EXPECT_EQ(starts, 1u) << text;
  EXPECT_EQ(running.Quit(), 0);
}


// Two windows of `make play`, each with its own settings, play each other
// through the server the first one started: they meet in one room and get the
// same ten levels.
TEST(LocalServer, TwoWindowsPlayEachOtherThroughTheEmbeddedServer) {
  qtest::TempDir dir{"quibbly-local-match"};
  int port = FreePort();
  nlohmann::json config = {{"services",
                            {{"server", {{"mode", "local"}}},
                             {"backend", {{"url", "http://127.0.0.1:" + std::to_string(port)}}}}}};
  auto window = [&](const std::string& name, int avatar) {
    std::string data = dir.file(name);
    std::filesystem::create_directories(data);
    std::ofstream(data + "/config.json") << config.dump();
    GameProcess::Options o;
    o.dataDir = data;
    o.prefs = {{"dateTime", "662380416000000000"}, {"TotalSpinsLeft", 1}, {"playerCredentials", "INGLogin"},
               {"Userid", "ING$" + std::to_string(avatar)}, {"UserName", name},
               {"MultiplayerdateTime", "-8584035004844442475"}};
    o.args = {"--now", "2026-12-24T10:00:00", "--seed", std::to_string(200 + avatar)};
    return std::make_unique<GameProcess>(o);
  };
  StopRecordedServer stop{dir.file("ann") + "/server/server.pid"};
  auto ann = window("ann", 3);
  ASSERT_TRUE(ann->State().is_object()) << ann->log();
  auto bob = window("bob", 5);
  std::string why;
  ann->Do("click multiplayerButton");
  ASSERT_TRUE(ann->Await("multiplayer.room.players", "==", "1", 20, &why)) << why;
  bob->Do("click multiplayerButton");
  ASSERT_TRUE(bob->Await("multiplayer.room.players", "==", "2", 20, &why)) << why;
  ASSERT_TRUE(ann->Await("multiplayer.isMultiplayer", "==", "true", 15, &why)) << why;
  ASSERT_TRUE(bob->Await("multiplayer.isMultiplayer", "==", "true", 5, &why)) << why;
  nlohmann::json a = ann->State()["multiplayer"], b = bob->State()["multiplayer"];
  EXPECT_EQ(a["room"]["id"], b["room"]["id"]);
  EXPECT_EQ(a["levels"], b["levels"]);
  EXPECT_EQ(a["levels"].size(), 10u);
  EXPECT_FALSE(b["botGame"].get<bool>());
  EXPECT_FALSE(std::filesystem::exists(dir.file("bob") + "/server/server.pid")) << "the second window started none";
  EXPECT_EQ(ann->Quit(), 0);
  EXPECT_EQ(bob->Quit(), 0);
}

}  // namespace
