// The fixture tables of the level compiler and the level linter, run through the real
// command-line tools, and a complete test stage compiled and linted end to end.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "tool_run.h"

namespace fs = std::filesystem;
using namespace quibbly::tools::test;

namespace {

// Runs the command-line tools as child processes and compares exit codes and output lines with
// what the fixtures expect. For the table tests, CaseNames turns a fixture folder into test
// parameters, ReadExpectation takes arguments, exit code and lines from the case's header, and
// Findings and ExpectLines do the comparison. The stage tests work in their own folders under
// QUIBBLY_TEST_TMP and compile first, since the linter then reads what the compiler wrote there.
// The content tests start no tool: they parse JSON directly and look for files on disk.
const fs::path kFixtures = QUIBBLY_TOOLS_FIXTURES;

// With `dirs` the names are those of subfolders; otherwise they are the stems of .txt files, so
// unknown_token.txt gives "unknown_token". The error_code overload makes a folder that cannot be
// opened an empty list, where the plain one would throw while gtest is still collecting
// parameters.
std::vector<std::string> CaseNames(const fs::path& dir, bool dirs) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    if (dirs ? e.is_directory() : e.path().extension() == ".txt") {
      names.push_back(dirs ? e.path().filename().string() : e.path().stem().string());
    }
  }
  // Directory iteration has no specified order; sorting keeps the test order the same on every
  // machine.
  std::sort(names.begin(), names.end());
  return names;
}

// The fixture name becomes part of the test name, and gtest accepts only ASCII letters, digits and
// underscores there. A case called "bad-tile" would be refused.
std::string ParamName(const testing::TestParamInfo<std::string>& info) { return info.param; }

// Output lines other than the tool's own summary lines ("levelc: ...").
std::vector<std::string> Findings(const RunResult& r, const std::string& tool) {
  std::vector<std::string> out;
  for (const auto& l : r.lines) {
    // rfind with position 0 is a prefix test: "levelc: warning: ..." is dropped, "stage15.txt:
    // ..." stays. An "# expect:" line that begins with the tool's own name can therefore never be
    // met.
    if (l.rfind(tool + ":", 0) != 0) out.push_back(l);
  }
  return out;
}

// Order and number of lines both count, not just their presence.
void ExpectLines(const Expectation& want, const std::vector<std::string>& got) {
  bool same = want.lines.size() == got.size();
  // The size comparison above guards the indexing: with unequal counts the loop never starts, so
  // want.lines[i] stays in range. The expected line goes first because only that side may end in
  // "...".
  for (std::size_t i = 0; same && i < got.size(); ++i) same = LineMatches(want.lines[i], got[i]);
  EXPECT_TRUE(same) << "expected:\n" << Joined(want.lines) << "got:\n" << Joined(got);
}

std::string ReadText(const fs::path& p) {
  // Binary mode keeps line endings untouched, so comparing two files through this is byte for
  // byte.
  std::ifstream in(p, std::ios::binary);
  std::stringstream b;
  b << in.rdbuf();
  return b.str();
}

}  // namespace

// levellint over fixtures/lint/<case>/ with fixtures/pictures.
class LintFixture : public testing::TestWithParam<std::string> {};

TEST_P(LintFixture, FindsExactlyTheExpectedBreaches) {
  const fs::path dir = kFixtures / "lint" / GetParam();
  // The expectations lie inside the very folder that is linted, so each case is self-contained.
  const auto want = ReadExpectation(dir / "expect.txt");
  std::vector<std::string> args = {QUIBBLY_LEVELLINT, "--pictures", (kFixtures / "pictures").string()};
  // Options from the fixture header go between the fixed options and the folder, which stays the
  // last argument.
  args.insert(args.end(), want.args.begin(), want.args.end());
  args.push_back(dir.string());
  // Standard error is discarded here, so the findings must arrive on standard output.
  const auto r = RunTool(args, dir, false);
  EXPECT_EQ(r.exit_code, want.exit_code) << Joined(r.lines);
  ExpectLines(want, Findings(r, "levellint"));
  // back() on an empty vector is undefined, so the test has to stop here if the tool printed
  // nothing.
  ASSERT_FALSE(r.lines.empty());
  EXPECT_EQ(r.lines.back().rfind("levellint: ", 0), 0u) << "no summary line";
}

// The folder is listed when gtest registers its tests at run time, so a new subfolder becomes a
// new case without a change here.
INSTANTIATE_TEST_SUITE_P(Cases, LintFixture,
                         testing::ValuesIn(CaseNames(kFixtures / "lint", true)), ParamName);

// levelc --check over fixtures/levelc/<case>.txt.
class LevelcFixture : public testing::TestWithParam<std::string> {};

TEST_P(LevelcFixture, ReportsExactlyTheExpectedDiagnostics) {
  const fs::path dir = kFixtures / "levelc";
  // The bare file name is passed and the tool runs in `dir`, so a diagnostic that repeats the name
  // does not depend on where the sources are checked out.
  const std::string file = GetParam() + ".txt";
  // The same text file is both the compiler's input and the holder of the expectations in its "#"
  // header lines.
  const auto want = ReadExpectation(dir / file);
  std::vector<std::string> args = {QUIBBLY_LEVELC, "--catalogue", QUIBBLY_CATALOGUE, "--check"};
  args.insert(args.end(), want.args.begin(), want.args.end());
  args.push_back(file);
  // Unlike the lint cases, standard error is merged in, so diagnostics count whichever stream they
  // use.
  const auto r = RunTool(args, dir, true);
  EXPECT_EQ(r.exit_code, want.exit_code) << Joined(r.lines);
  ExpectLines(want, Findings(r, "levelc"));
}

INSTANTIATE_TEST_SUITE_P(Cases, LevelcFixture,
                         testing::ValuesIn(CaseNames(kFixtures / "levelc", false)), ParamName);

// A complete stage: compiled, every file as expected, and clean under the linter.
TEST(TestStage, CompilesAndLintsClean) {
  const fs::path out = fs::path(QUIBBLY_TEST_TMP) / "test_stage";
  // Files left by an earlier run would satisfy the existence checks below even if this run wrote
  // nothing.
  fs::remove_all(out);
  // RunTool changes into this folder before it starts the program; if the folder were missing, the
  // cd would fail and the tool would never run.
  fs::create_directories(out);
  const auto c = RunTool({QUIBBLY_LEVELC, "--catalogue", QUIBBLY_CATALOGUE, "--out", out.string(),
                      (kFixtures / "stages" / "stage01.txt").string()},
                     out, true);
  ASSERT_EQ(c.exit_code, 0) << Joined(c.lines);
  EXPECT_TRUE(Findings(c, "levelc").empty()) << Joined(c.lines);
  // Both ends are pinned: Level1 to Level100 must exist, and the check after the loop refuses a
  // 101st.
  for (int n = 1; n <= 100; ++n) EXPECT_TRUE(fs::exists(out / ("Level" + std::to_string(n) + ".json"))) << n;
  EXPECT_FALSE(fs::exists(out / "Level101.json"));
  EXPECT_EQ(ReadText(out / "Level1.json"), ReadText(kFixtures / "stages" / "Level1.expected.json"));

  const auto l = RunTool({QUIBBLY_LEVELLINT, "--pictures", QUIBBLY_PICTURES, "--count", "100", out.string()},
                     out, false);
  EXPECT_EQ(l.exit_code, 0) << Joined(l.lines);
  // The summary must be the only line, which also makes the index 0 below valid.
  ASSERT_EQ(l.lines.size(), 1u) << Joined(l.lines);
  EXPECT_EQ(l.lines[0], "levellint: 100 level files checked (Level1 to Level100), 0 findings");
}

// The same stage as stage 3 (--stage), written into Level201..Level300, and --prune
// removing files that no given stage produced.
TEST(TestStage, StageNumberAndPrune) {
  const fs::path out = fs::path(QUIBBLY_TEST_TMP) / "stage3";
  fs::remove_all(out);
  fs::create_directories(out);
  // Level7 lies outside the range this run builds, so --prune must delete it, while notes.txt
  // shows that files not named like a level survive. Each temporary stream closes at the end of
  // its statement, so both files are complete before the tool starts.
  std::ofstream(out / "Level7.json") << "{}";
  std::ofstream(out / "notes.txt") << "kept";
  // --stage overrides the 01 in the file name: at 100 levels a stage, stage 3 starts at 2 * 100 +
  // 1 = 201 and ends at 300.
  const auto c = RunTool({QUIBBLY_LEVELC, "--catalogue", QUIBBLY_CATALOGUE, "--out", out.string(),
                      "--stage", "3", "--prune", (kFixtures / "stages" / "stage01.txt").string()},
                     out, true);
  ASSERT_EQ(c.exit_code, 0) << Joined(c.lines);
  EXPECT_TRUE(fs::exists(out / "Level201.json"));
  EXPECT_TRUE(fs::exists(out / "Level300.json"));
  EXPECT_FALSE(fs::exists(out / "Level7.json"));
  EXPECT_TRUE(fs::exists(out / "notes.txt"));
  const auto l = RunTool({QUIBBLY_LEVELLINT, "--pictures", QUIBBLY_PICTURES, "--range", "201-300", out.string()},
                     out, false);
  EXPECT_EQ(l.exit_code, 0) << Joined(l.lines);
}

TEST(Levelc, RejectsAFileNameWithoutAStageNumber) {
  const fs::path out = fs::path(QUIBBLY_TEST_TMP) / "names";
  fs::create_directories(out);
  // 15 is the first number past the allowed 01 to 14.
  std::ofstream(out / "stage15.txt") << "STAR = star : rocket\n";
  const auto c = RunTool({QUIBBLY_LEVELC, "--catalogue", QUIBBLY_CATALOGUE, "--check", "--partial", "stage15.txt"},
                     out, true);
  EXPECT_EQ(c.exit_code, 1);
  ASSERT_FALSE(c.lines.empty());
  EXPECT_EQ(c.lines[0], "stage15.txt: the file name must be stageNN.txt with NN 01 to 14 (or give --stage N)");
}

TEST(Levelc, WarnsAboutMissingStagesAndBuildsTheRest) {
  const fs::path out = fs::path(QUIBBLY_TEST_TMP) / "missing";
  // The output folder is not created again, and the tool runs in kFixtures instead, so the
  // compiler has to make the folder itself.
  fs::remove_all(out);
  const auto c = RunTool({QUIBBLY_LEVELC, "--catalogue", QUIBBLY_CATALOGUE, "--out", out.string(),
                      "--expect-stages", "14", (kFixtures / "stages" / "stage01.txt").string()},
                     kFixtures, true);
  // Missing stages are only a warning: 14 expected less 1 given makes 13, and the exit code stays
  // 0.
  EXPECT_EQ(c.exit_code, 0) << Joined(c.lines);
  ASSERT_EQ(c.lines.size(), 2u) << Joined(c.lines);
  // Only the start of the warning is compared, so the list is pinned for stages 2 and 3 and left
  // open after them.
  EXPECT_EQ(c.lines[0].rfind("levelc: warning: 13 stage files are missing, their levels are not built: "
                             "stage02.txt (101-200) stage03.txt (201-300)", 0), 0u) << c.lines[0];
  EXPECT_TRUE(fs::exists(out / "Level100.json"));
}

TEST(Levelc, WritesNothingForAFileWithErrors) {
  const fs::path out = fs::path(QUIBBLY_TEST_TMP) / "errors";
  fs::remove_all(out);
  // unknown_token.txt carries no stage number, so --stage is needed to get past the file name
  // check and reach the error inside the file.
  const auto c = RunTool({QUIBBLY_LEVELC, "--catalogue", QUIBBLY_CATALOGUE, "--out", out.string(), "--stage", "1",
                      "--partial", (kFixtures / "levelc" / "unknown_token.txt").string()},
                     kFixtures, true);
  EXPECT_EQ(c.exit_code, 1);
  EXPECT_FALSE(fs::exists(out / "Level1.json"));
}

// The packed non-level content.
TEST(Content, BotNames) {
  const auto j = nlohmann::json::parse(ReadText(fs::path(QUIBBLY_RESOURCE_SOURCES) / "BotNames" / "BotNames.json"));
  ASSERT_TRUE(j.is_object());
  ASSERT_EQ(j.size(), 1u);
  const auto& names = j.at("customBotName");
  ASSERT_TRUE(names.is_array());
  EXPECT_GE(names.size(), 60u);
  std::set<std::string> seen;
  for (const auto& n : names) {
    // get<std::string>() throws on any other JSON type; asserting first gives a plain failure
    // instead.
    ASSERT_TRUE(n.is_string());
    const auto s = n.get<std::string>();
    EXPECT_GE(s.size(), 3u) << s;
    // size() counts UTF-8 bytes, not characters, so an accented letter uses two of the 14.
    EXPECT_LE(s.size(), 14u) << s << " is too long for the match panel";
    EXPECT_TRUE(seen.insert(s).second) << s << " repeats";
  }
  // The checks above read the source file; of the packed copy only its existence is tested.
  EXPECT_TRUE(fs::exists(fs::path(QUIBBLY_RESOURCE_DIR) / "BotNames" / "BotNames.json"));
}

TEST(Content, AvatarsArePictures) {
  const auto j = nlohmann::json::parse(ReadText(fs::path(QUIBBLY_RESOURCE_SOURCES) / "Avatars" / "avatars.json"));
  const auto& list = j.at("avatars");
  EXPECT_GE(list.size(), 12u);
  std::set<std::string> seen;
  for (const auto& a : list) {
    const auto name = a.get<std::string>();
    EXPECT_TRUE(seen.insert(name).second) << name << " repeats";
    // An avatar is stored as a bare picture name, so each entry needs a matching .png among the
    // pictures.
    EXPECT_TRUE(fs::exists(fs::path(QUIBBLY_PICTURES) / (name + ".png"))) << name;
  }
  EXPECT_TRUE(fs::exists(fs::path(QUIBBLY_RESOURCE_DIR) / "Avatars" / "avatars.json"));
}

TEST(Content, Fonts) {
  for (const char* f : {"Quicksand-Bold.ttf", "Lato-Regular.ttf", "Lato-Bold.ttf"}) {
    const fs::path p = fs::path(QUIBBLY_RESOURCE_DIR) / "Fonts" / f;
    EXPECT_TRUE(fs::exists(p)) << p;
    // file_size throws when the file is absent; the guard lets the loop go on to the remaining
    // fonts.
    if (fs::exists(p)) {
      EXPECT_GT(fs::file_size(p), 10000u) << p;
    }
  }
}

TEST(Content, EveryCatalogueEmojiHasAPicture) {
  const auto cat = nlohmann::json::parse(ReadText(QUIBBLY_CATALOGUE));
  std::size_t missing = 0;
  for (const auto& [name, entry] : cat.items()) {
    // Counting gives one failure with a total instead of one for each emoji without a picture.
    if (!fs::exists(fs::path(QUIBBLY_PICTURES) / (name + ".png"))) ++missing;
  }
  EXPECT_EQ(missing, 0u);
  // The size is exact, so adding or removing a catalogue entry means changing this number too.
  EXPECT_EQ(cat.size(), 1870u);
}

// A folder where a tool expects a file gives one line naming it and why, and the
// tool goes on with the rest instead of aborting.
TEST(ToolInputs, AFolderInPlaceOfAFileIsNamedAndSkipped) {
  const fs::path dir = fs::path(QUIBBLY_TEST_TMP) / "folder_inputs";
  fs::remove_all(dir);
  // This also creates the parent "levels", which copy_file on the next line needs.
  fs::create_directories(dir / "levels" / "Level2.json");
  fs::copy_file(kFixtures / "lint" / "good" / "Level1.json", dir / "levels" / "Level1.json");
  fs::create_directories(dir / "stage01.txt");
  fs::create_directories(dir / "catalogue.json");
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string line;
  };
  const Case cases[] = {
      {"levellint, a level file",
       {QUIBBLY_LEVELLINT, "--pictures", (kFixtures / "pictures").string(), "--count", "2", "levels"},
       "Level2.json: is a folder, not a file"},
      {"levelc, a stage file", {QUIBBLY_LEVELC, "--catalogue", QUIBBLY_CATALOGUE, "--check", "stage01.txt"},
       "stage01.txt: is a folder, not a file"},
      {"levelc, the catalogue", {QUIBBLY_LEVELC, "--catalogue", "catalogue.json", "--check", "stage01.txt"},
       "levelc: catalogue.json: the emoji catalogue is a folder, not a file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto r = RunTool(c.args, dir, true);
    EXPECT_EQ(r.exit_code, 1) << Joined(r.lines);
    // The line may stand anywhere in the output, since a tool can print others around it.
    EXPECT_NE(std::find(r.lines.begin(), r.lines.end(), c.line), r.lines.end()) << Joined(r.lines);
  }
}
