// The script driver as a user of `quibbly --headless --script` sees it: queries
// print JSON lines, bad lines stop the run naming the line, settings persist
// through the quit path.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// code is -1 when the game did not exit by itself, for instance when a signal ended it.
struct Result {
  int code = -1;
  std::vector<std::string> out;  // stdout lines
  std::string err;
};

// Each test has a folder of its own, and all its runs share the data folder inside it. A second
// Run in the same test therefore acts as a restart of the game on the settings the first one left.
struct Driver : ::testing::Test {
  fs::path dir = fs::temp_directory_path() /
                 ("quibbly-driver-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
  void SetUp() override {
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // Writes the script to a file, runs the real program through the shell and waits for it to end.
  // Standard error goes to a file, so out holds only what went to standard output.
  Result Run(const std::string& script, const std::string& extra = "") {
    fs::path file = dir / "script.txt";
    std::ofstream(file) << script;
    std::string cmd = std::string(QUIBBLY_BIN) + " --headless --data-dir " + (dir / "data").string() +
                      " --script " + file.string() + " " + extra + " 2>" + (dir / "err.txt").string();
    Result r;
    FILE* p = popen(cmd.c_str(), "r");
    char buf[65536];
    std::string all;
    while (fgets(buf, sizeof buf, p)) all += buf;
    // pclose waits for the game, so err.txt is complete when it is read below.
    int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::istringstream lines(all);
    for (std::string l; std::getline(lines, l);) r.out.push_back(l);
    std::ifstream e(dir / "err.txt");
    r.err.assign(std::istreambuf_iterator<char>(e), {});
    return r;
  }
};

TEST_F(Driver, QueriesPrintOneJsonLineEach) {
  Result r = Run("wait 0.5\nstate\nnode playButton\nprefs\n");
  ASSERT_EQ(r.code, 0) << r.err;
  ASSERT_EQ(r.out.size(), 3u);
  auto state = nlohmann::json::parse(r.out[0]);
  // 0.5 seconds at 60 frames a second make 30 frames.
  EXPECT_EQ(state["frame"], 30);
  auto node = nlohmann::json::parse(r.out[1]);
  EXPECT_EQ(node["name"], "playButton");
  EXPECT_EQ(node["active"], true);
  EXPECT_EQ(node["text"], "PLAY");
  EXPECT_TRUE(nlohmann::json::parse(r.out[2]).is_object());
}

TEST_F(Driver, ABadLineStopsTheRunAndNamesIt) {
  struct Case {
    const char* line;
    const char* reason;
  };
  // Covers unknown names, text in place of numbers and values out of range: 1e300 is a valid
  // number but far over 3600 seconds, and 216000 frames are those same 3600 seconds at 60 a
  // second.
  Case cases[] = {
      {"click noSuchButton", "no node named 'noSuchButton'"},
      {"fly away", "unknown command 'fly'"},
      {"wait soon", "wait needs seconds"},
      {"wait 1e300", "wait needs seconds from 0 to 3600"},
      {"frames 2147483647", "frames needs a count from 0 to 216000"},
      {"set now tomorrow", "YYYY-MM-DDTHH:MM:SS"},
      {"set now 2300-01-01T00:00:00", "in the years 1970 to 2200"},
      {"set now 1677-06-01T00:00:00", "in the years 1970 to 2200"},
      {"click pool:3", "pool"},
      {"key home", "unknown key"},
  };
  for (auto& c : cases) {
    Result r = Run(std::string("wait 0.1\n") + c.line + "\nstate\n");
    EXPECT_NE(r.code, 0) << c.line;
    EXPECT_NE(r.err.find("script.txt:2"), std::string::npos) << c.line << "\n" << r.err;
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << c.line << "\n" << r.err;
    EXPECT_TRUE(r.out.empty()) << "nothing after the bad line runs: " << c.line;
  }
}

TEST_F(Driver, ScreenshotWritesAPng) {
  fs::path png = dir / "shot.png";
  Result r = Run("wait 0.2\nscreenshot " + png.string() + "\n");
  ASSERT_EQ(r.code, 0) << r.err;
  std::ifstream f(png, std::ios::binary);
  char sig[8] = {};
  f.read(sig, 8);
  // A PNG file starts with one non-text byte followed by the letters PNG, so the comparison begins
  // at index 1.
  EXPECT_EQ(std::string(sig + 1, 3), "PNG");
}

TEST_F(Driver, PrefsStartTheStoreAndSurviveTheQuitPath) {
  fs::path prefs = dir / "prefs.json";
  std::ofstream(prefs) << R"({"Coins": 77, "name": "Ana", "volume": 0.5})";
  Result first = Run("quit\n", "--prefs " + prefs.string());
  ASSERT_EQ(first.code, 0) << first.err;
  // No --prefs here: the values can come only from the store that the first run left in the data
  // folder.
  Result second = Run("prefs\n");
  ASSERT_EQ(second.code, 0) << second.err;
  ASSERT_EQ(second.out.size(), 1u);
  auto j = nlohmann::json::parse(second.out[0]);
  EXPECT_EQ(j["Coins"], 77);
  EXPECT_EQ(j["name"], "Ana");
  EXPECT_FLOAT_EQ(j["volume"].get<float>(), 0.5f);
}

TEST_F(Driver, BadCommandLinesAreRefusedWithUsage) {
  // The two output streams are joined, so the message is found whichever one it is written to.
  std::string cmd = std::string(QUIBBLY_BIN) + " --now yesterday --headless --data-dir " + dir.string() + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  char buf[4096];
  std::string all;
  while (fgets(buf, sizeof buf, p)) all += buf;
  int status = pclose(p);
  EXPECT_NE(WEXITSTATUS(status), 0);
  EXPECT_NE(all.find("--now"), std::string::npos) << all;
}

// Files the game reads that are folders, or hold numbers past any range: one
// error line naming the file and the reason, never an abort. The game's own
// configuration falls back to the packed values and the game starts.
TEST_F(Driver, HostileInputFilesGiveOneLineNamingTheFile) {
  fs::create_directories(dir / "folder.json");
  // 1e999 is valid JSON but larger than any double can hold.
  std::ofstream(dir / "huge.json") << R"({"Coins": 1e999})";
  fs::create_directories(dir / "script-folder");
  struct Case {
    const char* what;
    std::string extra;
    int code;
    std::string line;  // a line of standard error that must contain this
  };
  const Case cases[] = {
      {"--prefs names a folder", "--prefs " + (dir / "folder.json").string(), 2,
       (dir / "folder.json").string() + ": is a folder, not a file"},
      {"--prefs holds 1e999", "--prefs " + (dir / "huge.json").string(), 2, "number overflow"},
      {"--now past the clock's years", "--now 2300-01-01T00:00:00", 2, "in the years 1970 to 2200"},
  };
  // All three are refused before the script runs: exit code 2 and not even the state line on
  // standard output.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Result r = Run("state\n", c.extra);
    EXPECT_EQ(r.code, c.code) << r.err;
    EXPECT_NE(r.err.find(c.line), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty());
  }

  // Run always passes a script file of its own, so the folder given as the script needs a separate
  // command.
  std::string cmd = std::string(QUIBBLY_BIN) + " --headless --data-dir " + (dir / "data").string() +
                    " --script " + (dir / "script-folder").string() + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  char buf[4096];
  std::string all;
  while (fgets(buf, sizeof buf, p)) all += buf;
  EXPECT_EQ(WEXITSTATUS(pclose(p)), 2) << all;
  EXPECT_NE(all.find("script-folder: is a folder, not a file"), std::string::npos) << all;
}

TEST_F(Driver, AFolderNamedLikeTheConfigurationStillStarts) {
  // Unlike a bad --prefs argument this must not stop the run: exit code 0, one state line and a
  // note on standard error.
  fs::create_directories(dir / "data" / "config.json" / "inside");
  Result r = Run("wait 0.2\nstate\n");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out.size(), 1u);
  EXPECT_NE(r.err.find("config.json: is a folder, not a file; using the packed values"), std::string::npos)
      << r.err;
}

// A store that cannot be read is set aside, kept, and the player is told once.
// One game per data folder: a second start on it refuses, names the first one and
// changes nothing; once the first has gone, the folder starts again.
TEST_F(Driver, ASecondGameOnTheSameDataFolderIsRefused) {
  // With - as the script the game reads its commands from the pipe, so it stays alive until the
  // test sends quit.
  const std::string cmd = std::string(QUIBBLY_BIN) + " --headless --data-dir " + (dir / "data").string() +
                          " --script - >/dev/null 2>&1";
  FILE* first = popen(cmd.c_str(), "w");
  ASSERT_TRUE(first);
  std::fputs("wait 0.1\n", first);
  // Without the flush the line could sit in this process's buffer while the loop below waits for
  // the game.
  std::fflush(first);
  const fs::path lock = dir / "data" / "quibbly.lock";
  // Waits up to 200 * 20 ms = 4 seconds for a lock file with content; starting the second game
  // earlier could let it take the folder first.
  for (int i = 0; i < 200 && !(fs::exists(lock) && fs::file_size(lock) > 0); ++i) usleep(20000);
  Result second = Run("wait 0.1\nstate\n");
  EXPECT_EQ(second.code, 1);
  EXPECT_TRUE(second.out.empty());
  EXPECT_NE(second.err.find("Quibbly is already running on the data folder " + (dir / "data").string() + " (process "),
            std::string::npos)
      << second.err;
  EXPECT_NE(second.err.find("another --data-dir"), std::string::npos) << "a headless first game has no window to raise";
  std::fputs("quit\n", first);
  // pclose waits until the first game has gone, so the third start finds the folder free.
  EXPECT_EQ(pclose(first), 0);
  Result third = Run("wait 0.1\nstate\n");
  EXPECT_EQ(third.code, 0) << third.err;
}

TEST_F(Driver, ADamagedStoreIsSetAsideWithANoticeShownOnce) {
  fs::create_directories(dir / "data");
  // 5000 letters and the 14 characters after them make the 5014 bytes checked below.
  std::ofstream(dir / "data" / "settings.db", std::ios::binary) << std::string(5000, 'Z') << "not a database";
  // Returns the popups of the last state line; parsing without exceptions lets it pass over lines
  // that are not JSON.
  auto shownPopups = [](const Result& r) {
    nlohmann::json all = nlohmann::json::array();
    for (const auto& line : r.out) {
      auto state = nlohmann::json::parse(line, nullptr, false);
      if (state.is_object()) all = state["popups"];
    }
    return all;
  };
  Result first = Run("wait 0.5\nstate\n");
  ASSERT_EQ(first.code, 0) << first.err;
  std::vector<fs::path> aside;
  for (const auto& e : fs::directory_iterator(dir / "data"))
    if (e.path().filename().string().starts_with("settings.db.corrupt-")) aside.push_back(e.path());
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(fs::file_size(aside[0]), 5014u) << "the copy is the damaged file itself";
  nlohmann::json popups = shownPopups(first);
  ASSERT_EQ(popups.size(), 1u) << popups;
  EXPECT_EQ(popups[0]["class"], "PopupYesNo");
  EXPECT_EQ(popups[0]["texts"][0],
            "Your saved progress could not be read and was set aside; it is kept in the data folder as " +
                aside[0].filename().string());

  // The first run has already moved the damaged file away, so this start has nothing to report.
  Result second = Run("wait 0.5\nstate\n");
  ASSERT_EQ(second.code, 0) << second.err;
  EXPECT_TRUE(shownPopups(second).empty()) << "told once";
  EXPECT_TRUE(fs::exists(aside[0])) << "the copy is kept";
}

}  // namespace
