// The embedded default: with the configured server on this machine and not
// running, the game starts one; two games started together share it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <netinet/in.h>
#include <unistd.h>

#include <fstream>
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

}  // namespace
