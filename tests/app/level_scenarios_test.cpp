// Whole levels through `quibbly --headless --script`, entered from the main menu
// and the stage list: level 1 of the first stage
// (DOGHOUSE = dog house) solved by taps and by drags, a hint kept across runs,
// the solve bought, pause and resume, and a level file that is not there.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <nlohmann/json.hpp>

#include "progress/Global.h"
#include <sstream>
#include <chrono>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Far-future gift moment: the gift popup stays away and play is never paused by it.
constexpr const char* kGiftNotDue = R"("dateTime": "662380416000000000")";
// Into play: Play on the main menu, the first stage in the stage list, and the
// first level's how-to-play panel closed (it shows a second after the board).
constexpr const char* kToStageList = "wait 0.5\nclick playButton\nwait 0.5\nclick stage:0\n";
// It ends with a newline, so a test can append its own commands directly. The pauses belong to the
// path: a click sent before its button or panel is on screen would have nothing to act on.
const std::string kIntoPlay = std::string(kToStageList) + "wait 3.5\nclick tutorialObject/closeButton\nwait 0.3\n";

// What one run of the game left behind. Every output line that starts with a brace lands in states
// in script order, so the answers to `prefs` and `node` take an index there as well. A code of -1
// means no normal exit was seen.
struct Result {
  int code = -1;
  std::vector<json> states;  // one per `state` line
  std::string err;
};

// Each test plays in its own folder, named by process id and test name, so tests running side by
// side do not share saves. Within one test the data folder outlives each Run, and the restart
// checks are built on that: a second Run meets what the first one saved.
struct LevelScenario : ::testing::Test {
  fs::path dir = fs::temp_directory_path() /
                 ("quibbly-level-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
  // A folder left under the same process id and test name would bring old saves into the first
  // run, so it is cleared first. The default prefs.json has to exist before a Run, which passes it
  // unless told otherwise.
  void SetUp() override {
    fs::remove_all(dir);
    fs::create_directories(dir);
    Prefs("");
  }
  void TearDown() override { fs::remove_all(dir); }

  std::string envPrefix;  // variables set for the game's runs ("NAME=value ")

  // A resource folder of links to the packed one, without the named level files;
  // the runs use it.
  void ResourcesWithout(const std::set<std::string>& levelFiles) {
    const char* packed = std::getenv("QUIBBLY_RESOURCES");
    ASSERT_TRUE(packed && *packed);
    fs::path root = dir / "resources";
    fs::create_directories(root / "Levels");
    // Levels is left out here because a link to the whole folder would still show the files meant
    // to be missing. It is made as a real folder instead, and its files are linked one by one.
    for (const auto& entry : fs::directory_iterator(packed))
      if (entry.path().filename() != "Levels") fs::create_symlink(entry.path(), root / entry.path().filename());
    for (const auto& entry : fs::directory_iterator(fs::path(packed) / "Levels"))
      if (!levelFiles.count(entry.path().filename().string()))
        fs::create_symlink(entry.path(), root / "Levels" / entry.path().filename());
    // The command goes through a shell, which takes NAME=value in front of it as a variable for
    // that command alone. The test's own environment stays as it was, and the trailing space keeps
    // the value apart from the program's path.
    envPrefix = "QUIBBLY_RESOURCES=" + root.string() + " ";
  }

  // The stored settings the next runs start from, besides the gift moment.
  void Prefs(const std::string& fields) {
    // One free spin left: the wheel does not open by itself over the menu.
    std::ofstream(dir / "prefs.json") << "{" << kGiftNotDue << R"(, "TotalSpinsLeft": 1)"
                                      << (fields.empty() ? "" : ", ") << fields << "}";
  }

  // Plays a script to its end and collects what came out. Pass false for withPrefs to start from
  // the data folder alone, as a restarted game does; otherwise prefs.json is handed over again
  // with the test's starting values.
  Result Run(const std::string& script, bool withPrefs = true) {
    fs::path file = dir / "script.txt";
    std::ofstream(file) << script;
    // The fixed seed makes the tiles come in the same order in each run, which lets a test use
    // positions that Pool read from an earlier one. Errors go to their own file, so the pipe
    // carries standard output only.
    std::string cmd = envPrefix + std::string(QUIBBLY_BIN) + " --headless --seed 11 --data-dir " + (dir / "data").string() +
                      " --script " + file.string() +
                      (withPrefs ? " --prefs " + (dir / "prefs.json").string() : std::string()) + " 2>" +
                      (dir / "err.txt").string();
    Result r;
    FILE* p = popen(cmd.c_str(), "r");
    char buf[1 << 16];
    // A line longer than the buffer arrives in several pieces; appending them restores it before
    // the text is split into lines.
    std::string all;
    while (fgets(buf, sizeof buf, p)) all += buf;
    int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::istringstream lines(all);
    // Other output is skipped. A line that opens with a brace but is not valid JSON makes parse
    // throw, which fails the test.
    for (std::string l; std::getline(lines, l);)
      if (!l.empty() && l[0] == '{') r.states.push_back(json::parse(l));
    // Read only after pclose has waited for the command, so the error text is complete.
    std::ifstream e(dir / "err.txt");
    r.err.assign(std::istreambuf_iterator<char>(e), {});
    return r;
  }

  // The pool order of level 1 for this seed, read from a first run.
  std::vector<std::string> Pool() {
    // Call it for an untouched board only: a holder whose tile has left is null in the pool, and
    // get<std::string>() throws on null. If the run did not give exactly one state, the result is
    // empty and At then reports each name as missing.
    Result r = Run(kIntoPlay + "state\n");
    EXPECT_EQ(r.code, 0) << r.err;
    std::vector<std::string> pool;
    if (r.states.size() == 1)
      for (const auto& name : r.states[0]["game"]["pool"]) pool.push_back(name.get<std::string>());
    return pool;
  }
  // Turns a tile name into a script target: "house" at index 3 becomes "pool:3". An unknown name
  // records a failure and yields the index one past the end, "pool:16" for sixteen tiles.
  static std::string At(const std::vector<std::string>& pool, const std::string& name) {
    auto it = std::find(pool.begin(), pool.end(), name);
    EXPECT_NE(it, pool.end()) << name << " not in the pool";
    return "pool:" + std::to_string(it - pool.begin());
  }
};

bool HasPanel(const json& state, const std::string& name) {
  for (const auto& p : state["panels"])
    if (p == name) return true;
  return false;
}

// The taps fill the slots from the left, so the row reads house, dog, the reverse of the question,
// and still counts as solved. With no wrong row before it the level gives 3 stars and 5 coins, and
// the first stage's counter goes from 1 to 2.
TEST_F(LevelScenario, SolvedByTappingEndsWithThreeStars) {
  auto pool = Pool();
  ASSERT_EQ(pool.size(), 16u);
  // Both positions are worked out before the first tap. The second still holds afterwards because
  // a taken tile leaves an empty holder and the others do not move up.
  Result r = Run(kIntoPlay + "state\nclick " + At(pool, "house") + "\nclick " + At(pool, "dog") +
                 "\nwait 0.8\nstate\nwait 2\nstate\n");
  ASSERT_EQ(r.code, 0) << r.err;
  ASSERT_EQ(r.states.size(), 3u);
  const json& before = r.states[0];
  EXPECT_EQ(before["gameState"], 1);
  EXPECT_EQ(before["game"]["question"], "DOGHOUSE");
  EXPECT_EQ(before["game"]["levelFile"], 1);
  EXPECT_EQ(before["game"]["slots"], json::array({nullptr, nullptr}));

  const json& judged = r.states[1];
  EXPECT_EQ(judged["game"]["slots"], json::array({"house", "dog"}));
  EXPECT_EQ(judged["game"]["isGameOver"], true);
  EXPECT_EQ(judged["global"]["currentLevelStars"], 3);
  EXPECT_EQ(judged["global"]["coinsEarned"], 5);
  EXPECT_EQ(judged["global"]["levelNumber"][0], 2);

  EXPECT_EQ(r.states[2]["gameState"], 2) << "the result screen follows";
}

TEST_F(LevelScenario, SolvedByDraggingAfterAWrongRowEndsWithTwoStars) {
  auto pool = Pool();
  // Filling the second slot completes the row cat, house, which is judged wrong once. Dropping dog
  // on the occupied slot 0 then swaps the tile without emptying the row first, and the single
  // wrong move costs one star and two coins against a clean solve.
  Result r = Run(kIntoPlay + "drag " + At(pool, "cat") + " slot:0\nwait 0.7\n" +
                 "drag " + At(pool, "house") + " slot:1\nwait 0.7\nstate\n" +
                 "drag " + At(pool, "dog") + " slot:0\nwait 0.8\nstate\nwait 2\nstate\n");
  ASSERT_EQ(r.code, 0) << r.err;
  ASSERT_EQ(r.states.size(), 3u);
  const json& wrong = r.states[0];
  EXPECT_EQ(wrong["game"]["slots"], json::array({"cat", "house"}));
  EXPECT_EQ(wrong["game"]["mWrongMove"], 1);
  EXPECT_EQ(wrong["game"]["isGameOver"], false);

  const json& judged = r.states[1];
  EXPECT_EQ(judged["game"]["slots"], json::array({"dog", "house"})) << "dog replaced cat";
  EXPECT_NE(std::find(judged["game"]["pool"].begin(), judged["game"]["pool"].end(), "cat"),
            judged["game"]["pool"].end())
      << "cat went back to the pool";
  EXPECT_EQ(judged["game"]["isGameOver"], true);
  EXPECT_EQ(judged["global"]["currentLevelStars"], 2);
  EXPECT_EQ(judged["global"]["coinsEarned"], 3);
  EXPECT_EQ(r.states[2]["gameState"], 2);
}

TEST_F(LevelScenario, AHintTileIsBackInItsSlotAfterARestart) {
  Prefs(R"("Coins": 30)");
  // The hint costs 10 of the 30 coins, leaving 20, and puts dog in the first slot.
  Result first = Run(kIntoPlay + "click hint1Button\nwait 1\nstate\nquit\n");
  ASSERT_EQ(first.code, 0) << first.err;
  ASSERT_EQ(first.states.size(), 1u);
  EXPECT_EQ(first.states[0]["game"]["slots"][0], "dog");
  EXPECT_EQ(first.states[0]["global"]["coins"], 20);

  // Started without prefs.json, so both the 20 coins and the placed tile must come from the data
  // folder; handing the file over again would bring back the starting 30.
  Result second = Run(kIntoPlay + "state\nprefs\n", false);
  ASSERT_EQ(second.code, 0) << second.err;
  ASSERT_EQ(second.states.size(), 2u);
  const json& back = second.states[0];
  EXPECT_EQ(back["game"]["levelFile"], 1);
  EXPECT_EQ(back["game"]["slots"], json::array({"dog", nullptr}));
  EXPECT_EQ(back["global"]["coins"], 20) << "the hint is not charged again";
  // Exactly one null means only the hinted tile has gone from the pool. A count of 0 would show
  // dog both in its slot and in the pool.
  EXPECT_EQ(std::count(back["game"]["pool"].begin(), back["game"]["pool"].end(), nullptr), 1)
      << "the dog tile left its holder";
  EXPECT_EQ(second.states[1]["HintUsed"], "Yes");
}

TEST_F(LevelScenario, TheBoughtSolveFillsTheRowAndRatesThreeStars) {
  Prefs(R"("Coins": 200)");
  // The solve costs 99, so 200 coins become 101. The `prefs` answer is taken before the result
  // screen, which shows that the price is stored without waiting for the level to end.
  Result r = Run(kIntoPlay + "click hintSolveButton\nwait 1\nstate\nprefs\nwait 2\nstate\n");
  ASSERT_EQ(r.code, 0) << r.err;
  ASSERT_EQ(r.states.size(), 3u);
  const json& solved = r.states[0];
  EXPECT_EQ(solved["game"]["slots"], json::array({"dog", "house"}));
  EXPECT_EQ(solved["game"]["isGameOver"], true);
  EXPECT_EQ(solved["global"]["coins"], 101);
  EXPECT_EQ(solved["global"]["currentLevelStars"], 3);
  EXPECT_EQ(solved["global"]["coinsEarned"], 5);
  EXPECT_EQ(r.states[1]["Coins"], 101) << "the price is saved at once";
  EXPECT_EQ(r.states[1]["HintSolvedUsed"], "Yes");
  EXPECT_EQ(r.states[2]["gameState"], 2);
}

TEST_F(LevelScenario, PauseAndResumeByButtonsAndByTheBackKey) {
  auto pool = Pool();
  // States 0 and 2 follow a pause, by button and by key, and states 1 and 3 follow the matching
  // resume. The last tap shows that the board takes input again.
  Result r = Run(kIntoPlay + "click pauseButton\nstate\nclick resumeButton\nstate\n" +
                 "key back\nstate\nkey back\nstate\nclick " + At(pool, "dog") + "\nwait 0.7\nstate\n");
  ASSERT_EQ(r.code, 0) << r.err;
  ASSERT_EQ(r.states.size(), 5u);
  for (int i : {0, 2}) {
    EXPECT_EQ(r.states[i]["game"]["isPaused"], true) << "state " << i;
    EXPECT_TRUE(HasPanel(r.states[i], "pausePanel")) << "state " << i;
  }
  for (int i : {1, 3}) {
    EXPECT_EQ(r.states[i]["game"]["isPaused"], false) << "state " << i;
    EXPECT_FALSE(HasPanel(r.states[i], "pausePanel")) << "state " << i;
    EXPECT_EQ(r.states[i]["gameState"], 1) << "state " << i;
  }
  EXPECT_EQ(r.states[4]["game"]["slots"], json::array({"dog", nullptr})) << "play goes on after resuming";
}

TEST_F(LevelScenario, AMissingLevelFileShowsANoticeAndReturnsToTheMenu) {
  // Must come before Run, which reads envPrefix when it builds the command.
  ResourcesWithout({"Level1.json"});
  // The steps follow the notice in time: 1.5 seconds after the stage is chosen it is up, and 3
  // seconds later the game is back in the main menu. Pressing Play there proves the menu still
  // reacts.
  Result r = Run(std::string(kToStageList) +
                 "wait 1.5\nstate\nnode notice\nwait 3\nstate\nclick playButton\nwait 1\nstate\n");
  ASSERT_EQ(r.code, 0) << r.err;
  ASSERT_EQ(r.states.size(), 4u) << r.err;
  EXPECT_EQ(r.states[0]["gameState"], 1);
  // An empty array, not a row of nulls: no slots were built for the level.
  EXPECT_EQ(r.states[0]["game"]["slots"], json::array());
  const json& notice = r.states[1];
  EXPECT_EQ(notice["active"], true);
  EXPECT_NE(notice["text"].get<std::string>().find("could not be loaded"), std::string::npos) << notice;
  EXPECT_EQ(r.states[2]["gameState"], 0);
  EXPECT_TRUE(HasPanel(r.states[2], "MainMenu"));
  EXPECT_NE(r.err.find("Levels/Level1"), std::string::npos) << r.err;
  // The menu still works afterwards: nothing of the failed level covers it.
  EXPECT_TRUE(HasPanel(r.states[3], "StageMenu")) << r.states[3]["panels"];
}

}  // namespace

namespace {

TEST_F(LevelScenario, ACoinVideoFromTheHeaderPaysItsCoinsOnce) {
  Prefs("");
  // The states fall at about 0, 2, 7 and 10 seconds after the click. The coins must be unchanged
  // at 2, up by 10 at 7, and the same at 10, so a late second payment would be caught.
  Result r = Run("set video on\n" + kIntoPlay + "state\nclick coinVideoButton\nwait 2\nstate\nwait 5\nstate\nwait 3\nstate\n");
  ASSERT_EQ(r.code, 0) << r.err;
  ASSERT_EQ(r.states.size(), 4u) << r.err;
  int before = r.states[0]["global"]["coins"];
  EXPECT_EQ(r.states[1]["global"]["coins"], before) << "nothing is paid while the video plays";
  EXPECT_EQ(r.states[2]["global"]["coins"], before + 10);
  EXPECT_EQ(r.states[3]["global"]["coins"], before + 10) << "paid once";
}

}  // namespace

namespace {

// No free spin left and the next batch two hours away: the video spin turns the
// wheel once, pays its segment, and leaves the allowance and its timer alone.
TEST_F(LevelScenario, AVideoSpinTurnsTheWheelOnceWithoutSpendingTheAllowance) {
  // Taken from the real clock because the run is given no --now. Two hours is far longer than the
  // test, so no new batch of spins falls due during it.
  auto due = std::chrono::system_clock::now() + std::chrono::hours(2);
  std::string spinTime = Global::EncodeMoment(due);
  // Prefs already writes TotalSpinsLeft as 1, so the key stands twice in the file and the test
  // counts on the later 0 being used.
  Prefs(R"("TotalSpinsLeft": 0, "spinTime": ")" + spinTime + "\"");
  Result r = Run("set video on\nwait 0.5\nclick spinButton\nwait 0.5\nstate\nclick spinAdButton\nwait 12\nstate\n");
  ASSERT_EQ(r.code, 0) << r.err;
  ASSERT_EQ(r.states.size(), 2u) << r.err;
  int paid = r.states[1]["global"]["coins"].get<int>() - r.states[0]["global"]["coins"].get<int>();
  // Eleven values for twelve segments, since two of them pay nothing. A difference of 0 is
  // therefore a valid result.
  static const std::set<int> kPrizes{20, 10, 0, 2, 15, 5, 25, 8, 30, 3, 50};
  EXPECT_TRUE(kPrizes.count(paid)) << paid;
  // A fresh start without prefs.json reports what was really saved. The moment is compared as
  // text, so it must come back exactly as it was encoded.
  Result after = Run("prefs\n", false);
  ASSERT_EQ(after.states.size(), 1u) << after.err;
  json prefs = after.states[0];
  EXPECT_EQ(prefs["TotalSpinsLeft"], 0);
  EXPECT_EQ(prefs["spinTime"], spinTime);
}

}  // namespace
