// Rewarded videos played through the real game: each one grants exactly its
// reward once its countdown has run out.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// No gift due, no wheel opening by itself, and video fill.
constexpr const char* kBasePrefs =
    R"("dateTime": "662380416000000000", "TotalSpinsLeft": 1, "videoAdsAvailable": 1)";
// Leads from the menu into the first stage; the waits give each screen time to come up before the
// next click.
const std::string kToLevel = "wait 0.5\nclick playButton\nwait 0.5\nclick stage:0\nwait 3.5\n";
const std::string kIntoPlay = kToLevel + "click tutorialObject/closeButton\nwait 0.3\n";
// Meant to outlast the video's countdown, before which no reward may be granted.
constexpr const char* kWatchVideo = "wait 5.5\n";

struct VideoReward : ::testing::Test {
  // The process id and test name keep tests that run side by side out of each other's files.
  fs::path dir = fs::temp_directory_path() / ("quibbly-ads-" + std::to_string(::getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
  std::string err;
  void SetUp() override {
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // The `state` lines of the run.
  std::vector<json> Run(const std::string& prefs, const std::string& script) {
    // prefs holds bare JSON members without braces and must not be empty, or the comma before it
    // would leave invalid JSON.
    std::ofstream(dir / "prefs.json") << "{" << kBasePrefs << ", " << prefs << "}";
    std::ofstream(dir / "script.txt") << script;
    // The fixed seed makes runs repeatable, and standard error goes to its own file so that it
    // cannot mix with the JSON lines on standard output.
    std::string cmd = std::string(QUIBBLY_BIN) + " --headless --seed 3 --data-dir " + (dir / "data").string() +
                      " --prefs " + (dir / "prefs.json").string() + " --script " + (dir / "script.txt").string() +
                      " 2>" + (dir / "err.txt").string();
    FILE* p = popen(cmd.c_str(), "r");
    std::string all;
    char buf[65536];
    while (fgets(buf, sizeof buf, p)) all += buf;
    int status = pclose(p);
    std::ifstream e(dir / "err.txt");
    err.assign(std::istreambuf_iterator<char>(e), {});
    // EXPECT rather than ASSERT, because ASSERT needs a function returning void; callers check the
    // number of states before they index them.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << err;
    std::vector<json> states;
    std::istringstream lines(all);
    for (std::string l; std::getline(lines, l);) states.push_back(json::parse(l));
    return states;
  }
  static int Filled(const json& state) {
    // Counts the slots that are not null; each comparison adds 0 or 1.
    int n = 0;
    for (const json& s : state["game"]["slots"]) n += !s.is_null();
    return n;
  }
  static bool Shows(const json& state, const std::string& panel) {
    for (const json& p : state["panels"])
      if (p == panel) return true;
    return false;
  }
  // Joins the text of every popup, so a caller can search for a message without knowing which
  // popup carries it.
  static std::string Toast(const json& state) {
    std::string all;
    for (const json& p : state["popups"]) all += p.dump();
    return all;
  }
};

TEST_F(VideoReward, HintVideoPlacesOneEmojiForFree) {
  // Level 12: a long answer, so one hint does not end the level.
  auto s = Run(R"("Coins": 30, "Level": 12, "forceNetwork": 1)", kToLevel + "click hint1Button\nwait 1\nstate\nclick hint1AdButton\nwait 1\nstate\n" +
                                     kWatchVideo + "wait 1\nstate\n");
  ASSERT_EQ(s.size(), 3u) << err;
  // This one comes from hint1Button, so the video's emoji makes two.
  EXPECT_EQ(Filled(s[0]), 1);
  EXPECT_TRUE(Shows(s[1], "HouseAdVideo"));
  EXPECT_EQ(Filled(s[1]), 1);  // nothing before the video ends
  EXPECT_FALSE(Shows(s[2], "HouseAdVideo"));
  EXPECT_EQ(Filled(s[2]), 2);
  EXPECT_EQ(s[1]["global"]["coins"], s[0]["global"]["coins"]);  // the video hint costs nothing
}

// Solving level 1 moves the counter to 2 and gameState to 2. The retry video brings both back to 1
// and leaves the coins as they were.
TEST_F(VideoReward, RetryVideoReplaysTheLevelJustSolved) {
  auto s = Run(R"("Coins": 200, "forceNetwork": 1)", kIntoPlay + "click hintSolveButton\nwait 5\nstate\nclick videoAdRetry\n" +
                                      kWatchVideo + "wait 0.5\nstate\n");
  ASSERT_EQ(s.size(), 2u) << err;
  ASSERT_EQ(s[0]["gameState"], 2);
  EXPECT_EQ(s[0]["global"]["levelNumber"][0], 2);
  EXPECT_EQ(s[1]["gameState"], 1);
  EXPECT_EQ(s[1]["global"]["levelNumber"][0], 1);
  EXPECT_EQ(s[1]["global"]["stageNumber"], 0);
  EXPECT_EQ(s[1]["global"]["coins"], s[0]["global"]["coins"]);
  EXPECT_NE(Toast(s[1]).find("Retry rewarded for: Level 1"), std::string::npos) << s[1]["popups"];
}

}  // namespace
