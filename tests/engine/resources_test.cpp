/*
 * Checks how Resources turns an extensionless path into a file under its root and loads it as text
 * or as a JSON record. Each fixture test writes small files into a temporary root of its own, asks
 * for them by path, and compares the file found, the value read or the error given. One file lies
 * just outside the root, so a path that climbs out would have something to find. The last test
 * changes the process environment and puts back a value that was set.
 */
#include "engine/Resources.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "engine/Log.h"

namespace {

namespace fs = std::filesystem;
using qe::Resources;

struct LevelRecord {
  int number = 0;
  std::vector<std::string> emojis;
};

// The JSON library finds this by argument type when LoadJson asks for a LevelRecord. Both at() on
// a missing key and get_to() on a wrong type throw, and the error test expects those messages to
// reach the caller.
void from_json(const nlohmann::json& j, LevelRecord& r) {
  j.at("number").get_to(r.number);
  j.at("emojis").get_to(r.emojis);
}

// A resource root in a fresh folder, with a file just outside it.
class ResourcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Clears what an interrupted run with the same process id may have left.
    fs::remove_all(base_);
    fs::create_directories(base_ / "root");
    // Resolves to a file beside the root, so "../outside" has to be refused by rule and not for
    // want of a file.
    Write("../outside.json", "{}");
  }
  void TearDown() override { fs::remove_all(base_); }
  void Write(const std::string& relative, const std::string& bytes) {
    fs::path file = base_ / "root" / relative;
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
  }
  fs::path Root() const { return base_ / "root"; }

  // Process id and test name keep parallel runs apart. Declared before resources_, whose
  // initializer reads it.
  fs::path base_ = fs::temp_directory_path() /
                   ("quibbly-resources-" + std::to_string(getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
  // Built before SetUp() makes the folder, so the root need not exist yet at construction.
  Resources resources_{base_ / "root"};
};

TEST_F(ResourcesTest, PathRules) {
  // The last path is given its length of 19 to keep the zero byte and what follows; without it the
  // string would end after 14 characters as a valid path.
  const std::vector<std::pair<std::string, bool>> cases = {
      {"Levels/Level12", true},
      {"EmojisNew/ship", true},
      {"a", true},
      {"with.dot/name", true},
      {"\xC3\x89moji/\xF0\x9F\x9A\xA2", true},
      {"..hidden/x", true},
      {"", false},
      {"/Levels/Level12", false},
      {"../outside", false},
      {"Levels/../../outside", false},
      {"..", false},
      {"Levels//Level12", false},
      {"Levels/", false},
      {"./Levels/Level12", false},
      {"Levels/.", false},
      {"Levels\\Level12", false},
      {std::string("Levels/Level12\0.png", 19), false},
  };
  for (const auto& [path, valid] : cases) {
    SCOPED_TRACE("\"" + path + "\"");
    // For a refused path the plain Level12 file is there, so a spelling such as "Levels//Level12",
    // which the file system would accept, fails only by the rule.
    Write(valid ? path + ".json" : "Levels/Level12.json", "{}");
    EXPECT_EQ(Resources::IsValidPath(path), valid);
    EXPECT_EQ(resources_.Find(path).has_value(), valid);
  }
}

TEST_F(ResourcesTest, PrefersTheFixedExtensionOrder) {
  Write("a/x.png", "");
  Write("a/x.json", "");
  Write("a/x.txt", "");
  Write("b/x.ttf", "");
  Write("b/x.wav", "");
  Write("c/x.zip", "");
  Write("c/x.jpg", "");
  Write("d/x", "");
  Write("e/x.json/inside.json", "");  // a folder, not a file
  Write("e/xy.json", "");             // another stem
  EXPECT_EQ(resources_.Find("a/x"), Root() / "a/x.json");
  EXPECT_EQ(resources_.Find("b/x"), Root() / "b/x.wav");
  EXPECT_EQ(resources_.Find("c/x"), Root() / "c/x.jpg");
  EXPECT_EQ(resources_.Find("d/x"), Root() / "d/x");
  // Neither the folder x.json nor the longer name xy.json counts as a match for "x".
  EXPECT_EQ(resources_.Find("e/x"), std::nullopt);
  EXPECT_EQ(resources_.Find("missing/x"), std::nullopt);
}

TEST_F(ResourcesTest, TextIsReadFreshWithoutByteOrderMark) {
  // The literal is split because a hex escape would otherwise take the A of "Ada" as another
  // digit.
  Write("Bots/names.txt", "\xEF\xBB\xBF" "Ada\nBob\n");
  EXPECT_EQ(resources_.LoadText("Bots/names"), "Ada\nBob\n");
  // The second text must come back at once, so nothing may be kept from the first read.
  Write("Bots/names.txt", "Cy\n");
  EXPECT_EQ(resources_.LoadText("Bots/names"), "Cy\n");
}

TEST_F(ResourcesTest, JsonMapsToRecords) {
  Write("Levels/Level12.json", "\xEF\xBB\xBF" R"({"number": 12, "emojis": ["ship", "ice_cube"]})");
  std::string error;
  auto level = resources_.LoadJson<LevelRecord>("Levels/Level12", &error);
  ASSERT_TRUE(level) << error;
  EXPECT_EQ(level->number, 12);
  EXPECT_EQ(level->emojis, (std::vector<std::string>{"ship", "ice_cube"}));
}

TEST_F(ResourcesTest, ErrorsNameThePathAndTheReason) {
  Write("Levels/Broken.json", R"({"number": 12, )");
  Write("Levels/WrongType.json", R"({"number": "twelve", "emojis": []})");
  Write("Levels/MissingKey.json", R"({"number": 12})");
  // The first three reasons are wording of the JSON library itself; the others come from the
  // lookup.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Levels/Broken", "parse error"},
      {"Levels/WrongType", "type must be number"},
      {"Levels/MissingKey", "'emojis' not found"},
      {"Levels/Level999", "not found"},
      {"../outside", "not a valid resource path"},
  };
  for (const auto& [path, reason] : cases) {
    SCOPED_TRACE(path);
    std::string error;
    EXPECT_FALSE(resources_.LoadJson<LevelRecord>(path, &error));
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_NE(error.find(reason), std::string::npos) << error;
  }
}

TEST_F(ResourcesTest, ErrorGoesToTheLogWithoutAnErrorString) {
  std::vector<std::string> lines;
  int id = qe::AddLogListener([&](qe::LogLevel, std::string_view line) { lines.emplace_back(line); });
  EXPECT_FALSE(resources_.LoadJson<LevelRecord>("Levels/Level999"));
  // The listener writes to a local vector, so it has to go before the test returns.
  qe::RemoveLogListener(id);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("Levels/Level999"), std::string::npos) << lines[0];
}

TEST_F(ResourcesTest, RootComesFromTheEnvironmentFirst) {
  const char* old = std::getenv("QUIBBLY_RESOURCES");
  // Copied at once, since setenv() may invalidate the pointer; after this, old only tells whether
  // the variable was set.
  std::string saved = old ? old : "";
  setenv("QUIBBLY_RESOURCES", Root().c_str(), 1);
  EXPECT_EQ(Resources::DefaultRoot(), Root());
  unsetenv("QUIBBLY_RESOURCES");
  EXPECT_NE(Resources::DefaultRoot(), Root());
  EXPECT_EQ(Resources::DefaultRoot().filename(), "resources");
  if (old) setenv("QUIBBLY_RESOURCES", saved.c_str(), 1);
}

}  // namespace
