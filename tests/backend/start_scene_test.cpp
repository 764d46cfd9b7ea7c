// The start scene never holds the game: without a logged-in user the game
// scene comes at once; with one, a server that refuses lets it come within a
// few frames and a server that takes the connection but never answers lets it
// come at the start limit. Run in-process with the headless backend; the
// frames are simulated, so the limit passes in an instant.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/headless/HeadlessRunner.h"
#include "engine/net/Net.h"
#include "progress/Global.h"
#include "scene/StartScene.h"
#include "services/SocialClient.h"
#include "services/BackendManager.h"

namespace {

// A loopback port that takes connections into its backlog and never answers;
// or, closed, one that refuses them.
struct Listener {
  int fd = -1;
  int port = 0;
  explicit Listener(bool keepOpen) {
    fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(fd, 16);
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    if (!keepOpen) {
      close(fd);
      fd = -1;
    }
  }
  ~Listener() {
    if (fd >= 0) close(fd);
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port); }
};

struct StartScene : ::testing::Test {
  qe::Resources resources{qe::Resources::DefaultRoot()};
  void SetUp() override {
    Global::ResetForTests();
    BackendManager::Get().Reset();
    SocialClient::Get().Reset();
  }
  void TearDown() override {
    qe::net::Shutdown();
    BackendManager::Get().Reset();
    Global::ResetForTests();
  }
  // Frames until the game scene was asked for; -1 when it never was.
  int FramesUntilGame(const std::string& url, const std::string& token, int maxFrames) {
    qe::Scene scene;
    qe::HeadlessRunner runner(scene, resources, 360, 640);
    BackendManager& b = BackendManager::Get();
    b.Reset();
    b.hooks.now = [&scene] { return scene.clock().realtimeSinceStartup(); };
    b.Configure(url, "quibbly-local", scene.Poster());
    b.SetSocialToken(token);
    SocialClient::Get().Reset();
    SocialClient::Get().UseToken({token, "", {}});
    bool loaded = false;
    BuildStartScene(scene, resources, [&] { loaded = true; });
    for (int frame = 0; frame <= maxFrames; ++frame) {
      if (loaded) return frame;
      runner.Frame();
      usleep(frame < 120 ? 2000 : 0);  // give the network worker a moment early on
    }
    return -1;
  }
};

TEST_F(StartScene, NeverHoldsTheGame) {
  const int limit = int(BackendManager::kStartLimit * 60);
  Listener silent(true), refusing(false);
  EXPECT_EQ(FramesUntilGame(silent.url(), "", limit), 0) << "no logged-in user: the game at once";
  EXPECT_EQ(FramesUntilGame("", "a-token", limit), 0) << "offline: the game at once";
  int refused = FramesUntilGame(refusing.url(), "a-token", limit);
  EXPECT_GE(refused, 1);
  EXPECT_LT(refused, 120) << "a refused connection ends the wait at once";
  int held = FramesUntilGame(silent.url(), "a-token", limit + 60);
  EXPECT_GE(held, limit - 2) << "a silent server is waited for up to the limit";
  EXPECT_LE(held, limit + 2);
}

}  // namespace
