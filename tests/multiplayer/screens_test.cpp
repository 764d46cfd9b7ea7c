// Pictures of the challenge's screens for a person to look at: the search with
// bots arriving, the match board and the result, at both window shapes. Runs
// only when QUIBBLY_MP_SHOTS names a folder; it checks nothing.
#include <cstdlib>

#include "match_fixture.h"

namespace mptest {
namespace {

class Shots : public MatchTest, public ::testing::WithParamInterface<std::pair<int, int>> {
 protected:
  void SetUp() override {
    const char* dir = std::getenv("QUIBBLY_MP_SHOTS");
    if (!dir) GTEST_SKIP() << "set QUIBBLY_MP_SHOTS to a folder to take the pictures";
    out = dir;
    std::tie(width_, height_) = GetParam();
    Begin();
  }
  void Shot(const std::string& name) {
    Do("screenshot " + (out / (name + "-" + std::to_string(width_) + "x" + std::to_string(height_) + ".png")).string());
  }
  fs::path out;
};

TEST_P(Shots, SearchMatchAndResult) {
  EnterRoom();
  rooms::ConnId bob = PeerJoins("Bob");
  Wait(1);
  Shot("search");
  ASSERT_TRUE(Until([&] { return Mp()["isMultiplayer"].get<bool>(); }, 12));
  Wait(3);
  for (int r = 1; r <= 3; ++r) {
    Wait(1.1);
    PeerSolves(bob, r);
  }
  ASSERT_TRUE(SolveLevel());
  Wait(5);
  Shot("match");

  Wait(110);
  Shot("result");
}

TEST_P(Shots, BotsArriving) {
  EnterRoom();
  ASSERT_TRUE(Until([&] { return Mp()["players"].size() >= 2; }, 16));
  Wait(0.5);
  Shot("bots");
}

INSTANTIATE_TEST_SUITE_P(Windows, Shots, ::testing::Values(std::pair{720, 1280}, std::pair{1280, 720}));

}  // namespace
}  // namespace mptest
