// The script driver as a user of `quibbly --headless --script` sees it: queries
// print JSON lines, bad lines stop the run naming the line, settings persist
// through the quit path.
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

namespace {

struct Result {
  int code = -1;
  std::vector<std::string> out;  // stdout lines
  std::string err;
};

struct Driver : ::testing::Test {
  fs::path dir = fs::temp_directory_path() /
                 ("quibbly-driver-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
  void SetUp() override {
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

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
  Case cases[] = {
      {"click noSuchButton", "no node named 'noSuchButton'"},
      {"fly away", "unknown command 'fly'"},
      {"wait soon", "wait needs seconds"},
      {"set now tomorrow", "YYYY-MM-DDTHH:MM:SS"},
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
  EXPECT_EQ(std::string(sig + 1, 3), "PNG");
}

TEST_F(Driver, PrefsStartTheStoreAndSurviveTheQuitPath) {
  fs::path prefs = dir / "prefs.json";
  std::ofstream(prefs) << R"({"Coins": 77, "name": "Ana", "volume": 0.5})";
  Result first = Run("quit\n", "--prefs " + prefs.string());
  ASSERT_EQ(first.code, 0) << first.err;
  Result second = Run("prefs\n");
  ASSERT_EQ(second.code, 0) << second.err;
  ASSERT_EQ(second.out.size(), 1u);
  auto j = nlohmann::json::parse(second.out[0]);
  EXPECT_EQ(j["Coins"], 77);
  EXPECT_EQ(j["name"], "Ana");
  EXPECT_FLOAT_EQ(j["volume"].get<float>(), 0.5f);
}

TEST_F(Driver, BadCommandLinesAreRefusedWithUsage) {
  std::string cmd = std::string(QUIBBLY_BIN) + " --now yesterday --headless 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  char buf[4096];
  std::string all;
  while (fgets(buf, sizeof buf, p)) all += buf;
  int status = pclose(p);
  EXPECT_NE(WEXITSTATUS(status), 0);
  EXPECT_NE(all.find("--now"), std::string::npos) << all;
}

}  // namespace
