/*
 * Runs SettingsStore against real database files in a temporary folder and checks that what Save()
 * confirmed is still there after a reopen, a killed process, a full disk or a damaged file. Most
 * tests follow one path: open a store, set values, save, let the store go, and open the same file
 * again. The fixture gathers log lines through a listener, so tests can also check what was
 * reported. Scenarios that change process-wide limits or the user id run in a child process and
 * answer only through its exit code. The rest covers JSON import, the background checkpoint and
 * the choice of data folder.
 */
#include "engine/SettingsStore.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/Log.h"

namespace {

namespace fs = std::filesystem;
using qe::SettingsStore;
using qe::SettingValue;

// A fresh folder per test.
class SettingsStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Process id and test name keep parallel runs out of each other's files.
    dir_ = fs::temp_directory_path() /
           ("quibbly-settings-" + std::to_string(getpid()) + "-" + info->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    file_ = dir_ / SettingsStore::kFileName;
    // Captures the fixture, so TearDown() has to remove it before the fixture is gone.
    listener_ = qe::AddLogListener([this](qe::LogLevel, std::string_view line) { log_.emplace_back(line); });
  }
  void TearDown() override {
    qe::RemoveLogListener(listener_);
    fs::remove_all(dir_);
  }
  // Both texts must be in the same line; the default empty second text matches any line.
  bool Logged(const std::string& a, const std::string& b = {}) const {
    for (const auto& line : log_)
      if (line.find(a) != std::string::npos && line.find(b) != std::string::npos) return true;
    return false;
  }
  // Damaged files are recognised by the ".corrupt-" in the new name they get when moved aside.
  std::vector<fs::path> AsideFiles() const {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(dir_))
      if (entry.path().filename().string().find(".corrupt-") != std::string::npos) found.push_back(entry.path());
    return found;
  }

  fs::path dir_;
  fs::path file_;
  std::vector<std::string> log_;
  int listener_ = 0;
};

std::string IntegrityCheck(const fs::path& file) {
  sqlite3* db = nullptr;
  std::string verdict = "cannot open";
  // Opened without the create flag, so a missing file gives "cannot open" and not a new, empty
  // database. Write access lets SQLite recover a log left behind by a killed writer.
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr);
    // SQLite answers with the single row "ok" when it finds no damage. The text is copied into
    // verdict here because finalizing the statement ends the life of the column's pointer.
    verdict = sqlite3_step(stmt) == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))
                                               : sqlite3_errmsg(db);
    sqlite3_finalize(stmt);
  }
  sqlite3_close(db);
  return verdict;
}

// A variant holds one kind at a time, so exactly one of these lines acts.
void Set(SettingsStore& store, const std::string& key, const SettingValue& value) {
  if (auto* i = std::get_if<int>(&value)) store.SetInt(key, *i);
  if (auto* f = std::get_if<float>(&value)) store.SetFloat(key, *f);
  if (auto* s = std::get_if<std::string>(&value)) store.SetString(key, *s);
}

// Floats compare by bits, so -0 and the extremes must come back exactly.
void ExpectHolds(const SettingsStore& store, const std::string& key, const SettingValue& value) {
  SCOPED_TRACE("key \"" + key + "\"");
  ASSERT_TRUE(store.HasKey(key));
  if (auto* i = std::get_if<int>(&value)) {
    // The default is the bitwise complement, which differs from the value for every int, so a
    // fallen-through default cannot pass as the stored number.
    EXPECT_EQ(store.GetInt(key, ~*i), *i);
  } else if (auto* f = std::get_if<float>(&value)) {
    // The store refuses NaN, so a NaN default can never equal a value that was set.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(store.GetFloat(key, std::nanf(""))), std::bit_cast<std::uint32_t>(*f));
  } else {
    EXPECT_EQ(store.GetString(key, "<default>"), std::get<std::string>(value));
  }
}

// Pairs for the round trip, chosen at the edges of each kind: the text "12" must not come back as
// a number, and the string with a zero byte keeps its length of 3. The keys are all different, so
// the list's size is also the number of entries expected in the store.
const std::vector<std::pair<std::string, SettingValue>>& EveryKind() {
  static const std::vector<std::pair<std::string, SettingValue>> cases = {
      {"Coins", 20},
      {"int.min", std::numeric_limits<int>::min()},
      {"int.max", std::numeric_limits<int>::max()},
      {"int.zero", 0},
      {"float.half", 0.5f},
      {"float.negzero", -0.0f},
      {"float.max", std::numeric_limits<float>::max()},
      {"float.lowest", std::numeric_limits<float>::lowest()},
      {"float.denormal", std::numeric_limits<float>::denorm_min()},
      {"float.inf", std::numeric_limits<float>::infinity()},
      {"float.third", 1.0f / 3.0f},
      {"string.empty", std::string()},
      {"string.number", std::string("12")},
      {"string.emoji", std::string("\xF0\x9F\x9A\xA2 ship \xE2\x9D\xA4\xEF\xB8\x8F")},
      {"string.nul", std::string("a\0b", 3)},
      {"string.large", std::string(3 << 20, 'x')},
      {"dateTime", std::string("-8585259965036462092")},
      {"\xD0\xBA\xD0\xBB\xD1\x8E\xD1\x87", 7},  // a Cyrillic key
      {"\xF0\x9F\x94\x91", std::string("key emoji")},
      {"", std::string("empty key")},
  };
  return cases;
}

TEST_F(SettingsStoreTest, EveryKindRoundTripsInMemoryAndThroughTheFile) {
  {
    SettingsStore store(file_);
    for (const auto& [key, value] : EveryKind()) Set(store, key, value);
    // Read back only after all are set, so a key that overwrote another would show.
    for (const auto& [key, value] : EveryKind()) ExpectHolds(store, key, value);
    ASSERT_TRUE(store.Save());
  }
  // The first store is closed by now, so these values can only come from the file.
  SettingsStore reopened(file_);
  EXPECT_EQ(reopened.Entries().size(), EveryKind().size());
  for (const auto& [key, value] : EveryKind()) ExpectHolds(reopened, key, value);
}

TEST_F(SettingsStoreTest, KeyOfAnotherKindReadsAsTheDefault) {
  SettingsStore store(file_);
  store.SetInt("sounds", 1);
  // No conversion takes place: a stored int 1 is not read as 1.0, and the caller gets the default.
  EXPECT_EQ(store.GetFloat("sounds", 2.5f), 2.5f);
  EXPECT_EQ(store.GetString("sounds", "d"), "d");
  EXPECT_EQ(store.GetInt("missing", 20), 20);

  store.SetString("sounds", "on");  // replaces the kind
  ASSERT_TRUE(store.Save());
  SettingsStore reopened(file_);
  // The old int must not survive beside the new string, or this would read 1.
  EXPECT_EQ(reopened.GetInt("sounds", -1), -1);
  EXPECT_EQ(reopened.GetString("sounds"), "on");
}

TEST_F(SettingsStoreTest, RefusesNaNAndKeepsTheValue) {
  SettingsStore store(file_);
  store.SetFloat("speed", 1.5f);
  // The refused value must neither replace 1.5 nor remove the key.
  store.SetFloat("speed", std::nanf(""));
  EXPECT_EQ(store.GetFloat("speed"), 1.5f);
  EXPECT_TRUE(Logged("NaN", "speed"));
}

TEST_F(SettingsStoreTest, OnlySavedChangesSurviveReopen) {
  {
    SettingsStore store(file_);
    store.SetInt("Coins", 20);
    store.SetInt("Level", 4);
    ASSERT_TRUE(store.Save());
    store.SetInt("Coins", 99);  // never saved
    // A deletion waits for Save() just as a new value does, and closing the store saves neither.
    store.DeleteKey("Level");
    store.SetString("ans0", "ship");
  }
  SettingsStore store(file_);
  EXPECT_EQ(store.GetInt("Coins"), 20);
  EXPECT_EQ(store.GetInt("Level"), 4);
  EXPECT_FALSE(store.HasKey("ans0"));
}

TEST_F(SettingsStoreTest, DeletionsAreSaved) {
  {
    SettingsStore store(file_);
    store.SetInt("a", 1);
    store.SetInt("b", 2);
    ASSERT_TRUE(store.Save());
    // The key is already in the file, so this save has to remove a stored row and not merely skip
    // a pending one.
    store.DeleteKey("a");
    ASSERT_TRUE(store.Save());
  }
  {
    SettingsStore store(file_);
    EXPECT_FALSE(store.HasKey("a"));
    EXPECT_EQ(store.GetInt("b"), 2);
    // Wipes the stored "b" as well; only what is set afterwards may remain.
    store.DeleteAll();
    store.SetInt("c", 3);  // set after DeleteAll, committed with it
    ASSERT_TRUE(store.Save());
  }
  SettingsStore store(file_);
  ASSERT_EQ(store.Entries().size(), 1u);
  EXPECT_EQ(store.GetInt("c"), 3);
}

TEST_F(SettingsStoreTest, JsonObjectSetsTypedValues) {
  SettingsStore store(file_);
  std::string error;
  // Covers the mappings: whole numbers and booleans become ints, numbers with a fraction part
  // floats. The last value is the largest int that fits.
  auto prefs = nlohmann::json::parse(R"({"Coins": 500, "ratio": 1.0, "half": 0.5, "sounds": false,
                                         "ans0": "ship", "big": 2147483647})");
  ASSERT_TRUE(store.LoadJson(prefs, &error)) << error;
  ExpectHolds(store, "Coins", 500);
  ExpectHolds(store, "ratio", 1.0f);  // a JSON number with a fraction stays a float
  ExpectHolds(store, "half", 0.5f);
  ExpectHolds(store, "sounds", 0);
  ExpectHolds(store, "ans0", std::string("ship"));
  ExpectHolds(store, "big", std::numeric_limits<int>::max());

  // What the script driver prints reads back as the same entries and kinds.
  SettingsStore copy(dir_ / "copy.db");
  // Goes through text on purpose: 1.0 must be printed with its fraction, or it would come back as
  // an int.
  ASSERT_TRUE(copy.LoadJson(nlohmann::json::parse(store.ToJson().dump()), &error)) << error;
  EXPECT_EQ(copy.Entries(), store.Entries());
}

TEST_F(SettingsStoreTest, InvalidJsonSettingNamesTheKeyAndSetsNothing) {
  // The numbers lie just past what a setting can hold: 2147483648 is one above the largest int,
  // -2147483649 one below the smallest, and 1e300 is a fine double but far beyond a float.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"({"ok": 1, "bad": null})", "\"bad\""},
      {R"({"ok": 1, "bad": [1]})", "\"bad\""},
      {R"({"ok": 1, "bad": {"a": 1}})", "\"bad\""},
      {R"({"ok": 1, "bad": 2147483648})", "\"bad\""},
      {R"({"ok": 1, "bad": -2147483649})", "\"bad\""},
      {R"({"ok": 1, "bad": 1e300})", "\"bad\""},
      {R"([1, 2])", "object"},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    SettingsStore store(file_);
    std::string error;
    EXPECT_FALSE(store.LoadJson(nlohmann::json::parse(text), &error));
    EXPECT_NE(error.find(expected), std::string::npos) << error;
    // Loading is all or nothing: one bad value keeps the good ones out too.
    EXPECT_FALSE(store.HasKey("ok"));
  }
}

TEST_F(SettingsStoreTest, JsonFileErrorsNameTheFile) {
  SettingsStore store(file_);
  std::string error;
  EXPECT_FALSE(store.LoadJsonFile(dir_ / "missing.json", &error));
  EXPECT_NE(error.find("missing.json"), std::string::npos) << error;

  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // load.
  std::ofstream(dir_ / "broken.json") << R"({"Coins": )";
  EXPECT_FALSE(store.LoadJsonFile(dir_ / "broken.json", &error));
  EXPECT_NE(error.find("broken.json"), std::string::npos) << error;
  EXPECT_NE(error.find("parse error"), std::string::npos) << error;

  fs::create_directories(dir_ / "folder.json");
  EXPECT_FALSE(store.LoadJsonFile(dir_ / "folder.json", &error));
  EXPECT_NE(error.find("folder.json: is a folder"), std::string::npos) << error;

  // Unlike 1e300, this does not fit a double either, so the parser itself refuses it before any
  // setting is looked at.
  std::ofstream(dir_ / "huge.json") << R"({"Coins": 1e999})";
  EXPECT_FALSE(store.LoadJsonFile(dir_ / "huge.json", &error));
  EXPECT_NE(error.find("huge.json"), std::string::npos) << error;
  EXPECT_NE(error.find("number overflow"), std::string::npos) << error;

  std::ofstream(dir_ / "good.json") << R"({"Coins": 7})";
  EXPECT_TRUE(store.LoadJsonFile(dir_ / "good.json", &error)) << error;
  EXPECT_EQ(store.GetInt("Coins"), 7);
}

// The child: a tight loop of Set + Save with an increasing counter, reporting each
// counter before it tries ('A') and once Save() returned true ('K').
[[noreturn]] void RunWriter(const fs::path& file, int out) {
  // Runs in the forked child until it is killed. Going on from the stored counter makes the
  // numbers grow across rounds, so the parent can compare them with those of earlier children.
  SettingsStore store(file);
  for (int i = 0; i < 120; ++i) store.SetInt("filler" + std::to_string(i), i);
  for (int n = store.GetInt("counter") + 1;; ++n) {
    int attempt[2] = {'A', n};
    // Sent before the change is made, so the parent's last attempt is an upper limit for what can
    // be in the file. _exit() leaves without running the exit handlers and buffers inherited from
    // the test process.
    if (write(out, attempt, sizeof attempt) != sizeof attempt) _exit(2);
    store.SetInt("counter", n);
    store.SetString("mirror", std::to_string(n));  // must always match "counter"
    // Walks through the 120 filler keys in turn, so each save changes a different row as well.
    store.SetInt("filler" + std::to_string(n % 120), n);
    // Exit codes 2 and 3 tell a broken pipe from a failed save in the status the parent prints.
    if (!store.Save()) _exit(3);
    int acked[2] = {'K', n};
    if (write(out, acked, sizeof acked) != sizeof acked) _exit(2);
  }
}

TEST_F(SettingsStoreTest, KilledWriterLeavesTheLastAcknowledgedSaveIntact) {
  const unsigned seed = std::random_device{}();
  // Printed on failure, so the same series of delays can be run again.
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  // Up to 40 ms, so that kills fall at different points: while opening, during a save or between
  // two.
  std::uniform_int_distribution<int> delayUs(0, 40000);
  int lastAcked = 0, lastAttempted = 0;
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(pipeFds[0]);
      RunWriter(file_, pipeFds[1]);
    }
    // The parent has to close its own write end, or the read loop below would never see the end of
    // the pipe.
    close(pipeFds[1]);
    usleep(useconds_t(delayUs(random)));
    kill(child, SIGKILL);
    int status = 0;
    // Waits until the child is really gone; only then are the file and the messages final.
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself, status " << status;
    int message[2];
    // What the child wrote before its death stays in the pipe. The loop keeps the last number of
    // each kind; if a child sent nothing, the numbers from earlier rounds stand.
    while (read(pipeFds[0], message, sizeof message) == sizeof message)
      (message[0] == 'K' ? lastAcked : lastAttempted) = message[1];
    close(pipeFds[0]);

    // A child killed before it made the file leaves nothing to check.
    if (fs::exists(file_)) ASSERT_EQ(IntegrityCheck(file_), "ok");
    SettingsStore store(file_);
    int stored = store.GetInt("counter");
    // With 57 confirmed and 58 attempted, both 57 and 58 are right: the kill may have come after
    // the commit but before the report. Anything below 57 is a lost save.
    EXPECT_GE(stored, lastAcked);
    EXPECT_LE(stored, lastAttempted);
    // Both keys are set before the same Save(), so a difference would mean half a save was kept.
    // The default "0" covers a round without a file.
    EXPECT_EQ(store.GetString("mirror", "0"), std::to_string(stored));
  }
  // Guards the test itself: if no save ever finished, the checks above would have proved nothing.
  EXPECT_GT(lastAcked, 0) << "no Save() finished before a kill";
  EXPECT_TRUE(AsideFiles().empty());
}

void WriteBytes(const fs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary) << bytes;
}

// About 300 kB in 300 values, so the database spans many pages and cutting it loses real content.
void MakeLargeStore(const fs::path& file) {
  SettingsStore store(file);
  for (int i = 0; i < 300; ++i) store.SetString("key" + std::to_string(i), std::string(1000, char('a' + i % 26)));
  store.Save();
}

void CutInHalf(const fs::path& file) { fs::resize_file(file, fs::file_size(file) / 2); }

// A sound SQLite file with a table of the same name but other columns, so it opens well and fails
// only on its shape.
void MakeForeignDatabase(const fs::path& file) {
  sqlite3* db = nullptr;
  sqlite3_open(file.c_str(), &db);
  sqlite3_exec(db, "CREATE TABLE settings (name TEXT, data BLOB); INSERT INTO settings VALUES ('a', 'b')",
               nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

TEST_F(SettingsStoreTest, UnreadableFileIsMovedAsideAndTheStoreStartsEmpty) {
  struct Case {
    const char* name;
    void (*damage)(const fs::path&);
  };
  const std::vector<Case> cases = {
      {"garbage bytes", [](const fs::path& f) { WriteBytes(f, std::string(5000, '\x5a') + "not sqlite"); }},
      {"truncated database", [](const fs::path& f) { MakeLargeStore(f); CutInHalf(f); }},
      {"damaged header", [](const fs::path& f) { MakeLargeStore(f); std::fstream(f, std::ios::in | std::ios::out | std::ios::binary).write("garbage!", 8); }},
      {"database of another shape", MakeForeignDatabase},
      {"a folder in its place", [](const fs::path& f) { fs::create_directories(f / "inside"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // remove_all because one case leaves a folder here and not a file.
    fs::remove_all(file_);
    for (const auto& aside : AsideFiles()) fs::remove_all(aside);
    for (int n = 1; n <= 3; ++n) fs::remove(file_.string() + ".copy-" + std::to_string(n));  // no good copy to fall back on
    // Otherwise a line from the case before could satisfy the check below.
    log_.clear();
    c.damage(file_);
    {
      SettingsStore store(file_);
      EXPECT_TRUE(store.Entries().empty());
      // Exactly one: the damaged file is kept under a new name, neither deleted nor moved twice.
      ASSERT_EQ(AsideFiles().size(), 1u);
      EXPECT_TRUE(Logged(file_.string(), AsideFiles()[0].string()));
      EXPECT_EQ(store.SetAsideCopy(), AsideFiles()[0]);
      store.SetInt("Coins", 20);
      EXPECT_TRUE(store.Save());
    }
    SettingsStore reopened(file_);
    EXPECT_EQ(reopened.GetInt("Coins"), 20);
    // The path tells of this opening only; a store that opened well has set nothing aside.
    EXPECT_TRUE(reopened.SetAsideCopy().empty());
  }
}

// Each open of an intact store with content keeps it as the newest of three good
// copies; a damaged live file is replaced by the newest copy that is good itself.
TEST_F(SettingsStoreTest, DamagedStoreFallsBackToTheNewestGoodCopy) {
  auto copy = [this](int n) { return fs::path(file_.string() + ".copy-" + std::to_string(n)); };
  auto damageLive = [this] { WriteBytes(file_, std::string(5000, '\x5a')); };
  struct Case {
    const char* name;
    std::function<void()> damage;
    int coinsAfter;  // 0: nothing good was left
    int restoredFrom;
  };
  // The five sessions below leave 4, 3 and 2 in copies 1 to 3, so the expected coins show which
  // copy was used: with copy 1 spoiled, copy 2 gives 3.
  const std::vector<Case> cases = {
      {"garbage in the live file", damageLive, 4, 1},
      {"live file cut in half", [this] { CutInHalf(file_); }, 4, 1},
      {"live file emptied", [this] { fs::resize_file(file_, 0); }, 4, 1},
      {"newest copy damaged too", [&] { damageLive(); WriteBytes(copy(1), "junk"); }, 3, 2},
      {"every copy damaged", [&] { damageLive(); for (int n = 1; n <= 3; ++n) CutInHalf(copy(n)); }, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& entry : fs::directory_iterator(dir_)) fs::remove_all(entry.path());
    // Five sessions, each saving one more coin: the copies hold 4, 3 and 2.
    for (int coins = 1; coins <= 5; ++coins) {
      SettingsStore store(file_);
      // Each session first sees what the one before saved. The first finds no content to copy, the
      // second keeps 1, and so on until the fifth keeps 4 and pushes the 1 out.
      EXPECT_EQ(store.GetInt("Coins"), coins - 1);
      store.SetInt("Coins", coins);
      ASSERT_TRUE(store.Save());
    }
    EXPECT_FALSE(fs::exists(copy(4)));
    c.damage();
    SettingsStore store(file_);
    EXPECT_EQ(store.GetInt("Coins"), c.coinsAfter);
    // Only the live file is moved aside, even in the case where the copies are damaged too.
    ASSERT_EQ(AsideFiles().size(), 1u);
    EXPECT_EQ(store.RestoredCopy(), c.restoredFrom ? copy(c.restoredFrom) : fs::path());
    if (c.restoredFrom) EXPECT_TRUE(fs::exists(copy(c.restoredFrom))) << "the copy stays for another time";
  }
}

TEST_F(SettingsStoreTest, LocationThatCannotBeCreatedKeepsValuesInMemory) {
  // A plain file where a folder is needed stops everyone, root included, which permissions would
  // not.
  WriteBytes(dir_ / "plain-file", "x");
  SettingsStore store(dir_ / "plain-file" / SettingsStore::kFileName);
  EXPECT_TRUE(Logged("cannot be used"));
  store.SetInt("Coins", 42);
  EXPECT_FALSE(store.Save());
  // Tried twice, since a failed save must not drop the changes and let the next one succeed with
  // nothing to do.
  EXPECT_FALSE(store.Save());
  EXPECT_EQ(store.GetInt("Coins"), 42);
  EXPECT_TRUE(store.HasUnsavedChanges());
  EXPECT_TRUE(Logged("could not be saved"));
}

// Stands in for the test macros inside child processes, whose failures the parent would not see:
// it prints the reason and ends with code 1, where the parent expects 0.
void Require(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "failed: %s\n", what);
    std::_Exit(1);
  }
}

// A store file and folder that cannot be written: the values load, Save() fails
// and the values stay. Root ignores permissions, so root runs it as "nobody".
void ReadOnlyScenario(const fs::path& file) {
  bool logged = false;
  qe::AddLogListener([&](qe::LogLevel, std::string_view line) {
    logged |= line.find("could not be saved") != std::string_view::npos;
  });
  // The group goes first, because after giving up the user id the process may no longer change its
  // group.
  if (geteuid() == 0) Require(setgid(65534) == 0 && setuid(65534) == 0, "drop to nobody");
  SettingsStore store(file);
  Require(store.GetInt("Coins") == 20, "the stored value is read");
  store.SetInt("Coins", 30);
  Require(!store.Save(), "save fails");
  Require(logged, "the failure is logged");
  Require(store.GetInt("Coins") == 30, "the value is kept");
}

TEST_F(SettingsStoreTest, ReadOnlyFileIsReadAndSaveFailsWithoutLoss) {
  {
    SettingsStore store(file_);
    store.SetInt("Coins", 20);
    ASSERT_TRUE(store.Save());
  }
  using fs::perms;
  fs::permissions(file_, perms::owner_read | perms::group_read | perms::others_read);
  // The folder is closed to writing too, as SQLite creates its log beside the database. The
  // execute bits stay, since without them the file could not be reached at all.
  fs::permissions(dir_, perms::owner_read | perms::owner_exec | perms::others_read | perms::others_exec);
  // The scenario runs in a child process, so the dropped user id does not stick to the test
  // program.
  EXPECT_EXIT(
      {
        ReadOnlyScenario(file_);
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  // Given back before the checks, so that TearDown() can delete what is inside.
  fs::permissions(dir_, perms::owner_all);
  EXPECT_EQ(SettingsStore(file_).GetInt("Coins"), 20);
  EXPECT_TRUE(AsideFiles().empty());
}

// A full disk, made with a file-size limit: Save() fails and keeps the values, and
// succeeds once there is room again.
void DiskFullScenario(const fs::path& file) {
  bool logged = false;
  qe::AddLogListener([&](qe::LogLevel, std::string_view line) {
    logged |= line.find("could not be saved") != std::string_view::npos;
  });
  SettingsStore store(file);
  store.SetInt("Coins", 20);
  Require(store.Save(), "first save");
  // Writing past the limit would kill the process with this signal; ignored, the write fails with
  // an error, as it does on a full disk.
  signal(SIGXFSZ, SIG_IGN);
  rlimit limit{};
  getrlimit(RLIMIT_FSIZE, &limit);
  rlimit tight = limit;
  // Only the soft limit is lowered, so the process may raise it again later. The 2 MiB value below
  // cannot fit under 256 KiB.
  tight.rlim_cur = 256 * 1024;
  setrlimit(RLIMIT_FSIZE, &tight);
  store.SetString("big", std::string(2 << 20, 'b'));
  store.SetInt("Coins", 25);
  Require(!store.Save(), "save on a full disk fails");
  Require(logged, "the failure is logged");
  Require(store.GetInt("Coins") == 25 && store.GetString("big").size() == (2u << 20), "values kept");
  setrlimit(RLIMIT_FSIZE, &limit);
  // Nothing is set again before this call: the failed save has to leave its changes pending.
  Require(store.Save(), "save after room is made");
}

TEST_F(SettingsStoreTest, FullDiskSaveFailsWithoutLoss) {
  EXPECT_EXIT(
      {
        DiskFullScenario(file_);
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  // Read by the parent from what the child left on disk, both values from the save that first
  // failed.
  SettingsStore store(file_);
  EXPECT_EQ(store.GetInt("Coins"), 25);
  EXPECT_EQ(store.GetString("big").size(), 2u << 20);
  EXPECT_EQ(IntegrityCheck(file_), "ok");
}

// One value as the database file alone holds it, without its log: a copy of the
// file is read, so the store's own connection and log are left alone.
std::optional<std::string> MainFileValue(const fs::path& file, const std::string& key) {
  fs::path copy = fs::path(file.native() + ".copy");
  std::error_code ec;
  fs::copy_file(file, copy, fs::copy_options::overwrite_existing, ec);
  if (ec) return std::nullopt;
  sqlite3* db = nullptr;
  std::optional<std::string> value;
  // With immutable=1 SQLite takes no locks and looks for no log, so only what has reached the
  // database file itself is seen.
  std::string uri = "file:" + copy.string() + "?immutable=1";
  if (sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT value FROM settings WHERE key = ?1", -1, &stmt, nullptr);
    sqlite3_bind_text(stmt, 1, key.c_str(), -1, SQLITE_STATIC);
    // A copy taken before the table reached the file gives no statement, and so no value. Reading
    // as text turns a stored number into its digits, which is why callers compare with
    // std::to_string.
    if (stmt && sqlite3_step(stmt) == SQLITE_ROW)
      value = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    sqlite3_finalize(stmt);
  }
  sqlite3_close(db);
  fs::remove(copy, ec);
  return value;
}

// A log that does not exist counts as empty.
std::uintmax_t SizeOrZero(const fs::path& file) {
  std::error_code ec;
  auto size = fs::file_size(file, ec);
  return ec ? 0 : size;
}

// Three hundred levels' worth of saves, each level a handful of commits as play
// makes them: the background checkpoint keeps the log small and moves the data
// into the database file, where a power loss cannot take it.
TEST_F(SettingsStoreTest, BackgroundCheckpointKeepsTheLogSmallAndTheFileCurrent) {
  SettingsStore store(file_);
  // SQLite's write-ahead log, where commits land first until a checkpoint moves them into the
  // database file.
  const fs::path log = fs::path(file_.native() + "-wal");
  std::uintmax_t largestLog = 0;
  constexpr int kLevels = 300;
  for (int level = 1; level <= kLevels; ++level) {
    // Eight saves here and one after the loop make nine commits a level, 2700 in all.
    for (int slot = 0; slot < 8; ++slot) {
      store.SetString("ans" + std::to_string(slot), "emoji" + std::to_string(level * 8 + slot));
      store.SetInt("ansH" + std::to_string(slot), slot % 2);
      ASSERT_TRUE(store.Save());
    }
    store.SetInt("Coins", 20 + level * 4);
    // Only 50 keys, written over and over: the content levels off near 100 kB while the log keeps
    // receiving 2000 new bytes a level.
    store.SetString("history" + std::to_string(level % 50), std::string(2000, char('a' + level % 26)));
    store.SetInt("Level", level);
    ASSERT_TRUE(store.Save());
    largestLog = std::max(largestLog, SizeOrZero(log));
  }
  // The last checkpoint follows the last save within a moment; allow a slow disk.
  std::optional<std::string> level;
  // Polls for at most 200 times 50 ms, ten seconds, and stops as soon as the last level is in the
  // file.
  for (int wait = 0; wait < 200 && level != std::to_string(kLevels); ++wait) {
    usleep(50'000);
    level = MainFileValue(file_, "Level");
  }
  EXPECT_EQ(level, std::to_string(kLevels)) << "the database file alone lags behind the saves";
  // Coins and Level went into the same commit, so once level 300 is in the file, the 1220 coins
  // must be as well.
  EXPECT_EQ(MainFileValue(file_, "Coins"), std::to_string(20 + kLevels * 4));
  // A burst this fast outruns the thread; the main thread's fallback then holds
  // the log near 1 MiB. Play at a human pace keeps it far smaller.
  EXPECT_LE(largestLog, 3u << 19) << "the log grew to " << largestLog << " bytes";
  // The 50 history values alone are 100,000 bytes, so a smaller file would mean that most of them
  // never left the log.
  EXPECT_GT(SizeOrZero(file_), 50'000u) << "the data stayed in the log";
}

// A folder where the store's log or index belongs is moved aside (kept), and the
// store reads and saves as usual.
TEST_F(SettingsStoreTest, StrayFolderInPlaceOfTheLogIsMovedAside) {
  for (const char* suffix : {"-wal", "-shm"}) {
    SCOPED_TRACE(suffix);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    {
      SettingsStore store(file_);
      store.SetInt("Coins", 20);
      ASSERT_TRUE(store.Save());
    }
    const fs::path stray = fs::path(file_.native() + suffix);
    // The store above is closed, and SQLite removes its log and index with the last connection, so
    // the name is free. The inner folder makes this one non-empty, so it cannot simply be removed
    // as an empty folder.
    fs::create_directories(stray / "inside");
    {
      SettingsStore store(file_);
      // The value has to come from the database file, since a folder sits where a companion file
      // would be.
      EXPECT_EQ(store.GetInt("Coins"), 20);
      store.SetInt("Coins", 30);
      EXPECT_TRUE(store.Save());
    }
    EXPECT_EQ(SettingsStore(file_).GetInt("Coins"), 30);
    std::vector<fs::path> aside = AsideFiles();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_TRUE(fs::is_directory(aside[0] / "inside"));
    // A search limited to position 0 is a test for a prefix: the new name begins with the folder's
    // old name.
    EXPECT_EQ(aside[0].filename().string().rfind(fs::path(stray).filename().string() + ".corrupt-", 0), 0u);
  }
}

// A start on a full disk: the store loads what it can, cannot save, and saves
// again once there is room. The disk is "full" through a file-size limit of zero
// bytes, set before the store opens.
void FullDiskStartScenario(const fs::path& file, int storedCoins) {
  signal(SIGXFSZ, SIG_IGN);
  rlimit limit{};
  getrlimit(RLIMIT_FSIZE, &limit);
  rlimit full = limit;
  // Not one byte can be written to a file from here on, so even creating a new database fails.
  full.rlim_cur = 0;
  setrlimit(RLIMIT_FSIZE, &full);
  SettingsStore store(file);
  // The default of -1 marks a key that is not there, which is what a first start expects.
  Require(store.GetInt("Coins", -1) == storedCoins, "what is stored loads");
  store.SetInt("Coins", 30);
  Require(!store.Save(), "save on a full disk fails");
  setrlimit(RLIMIT_FSIZE, &limit);
  store.SetInt("Level", 7);  // play after room is made
  // Must carry the 30 coins of the failed save along with the new level.
  Require(store.Save(), "save after room is made");
  store.SetInt("Coins", 35);
  // A second save shows that the store has fully recovered and did not just get through once.
  Require(store.Save(), "the next save too");
}

TEST_F(SettingsStoreTest, StartOnAFullDiskSavesOnceThereIsRoom) {
  // The first start is the harder case: there is no database yet, so the store has to create one
  // later, when there is room.
  for (bool stored : {true, false}) {
    SCOPED_TRACE(stored ? "a stored game" : "a first start");
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    if (stored) {
      SettingsStore store(file_);
      store.SetInt("Coins", 20);
      ASSERT_TRUE(store.Save());
    }
    EXPECT_EXIT(
        {
          FullDiskStartScenario(file_, stored ? 20 : -1);
          std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    SettingsStore store(file_);
    EXPECT_EQ(store.GetInt("Coins"), 35);
    EXPECT_EQ(store.GetInt("Level"), 7);
    EXPECT_EQ(IntegrityCheck(file_), "ok");
    EXPECT_TRUE(AsideFiles().empty());
  }
}

// Points HOME into the test folder, so that looking up the default location cannot create folders
// in the real home.
class DataDirTest : public SettingsStoreTest {
 protected:
  void SetUp() override {
    // Comes first because it sets dir_, which the new HOME is built from.
    SettingsStoreTest::SetUp();
    for (const char* name : {"HOME", "XDG_DATA_HOME"})
      if (const char* value = std::getenv(name)) saved_.emplace_back(name, value);
    setenv("HOME", (dir_ / "home").c_str(), 1);
    unsetenv("XDG_DATA_HOME");
  }
  void TearDown() override {
    // Cleared first, so that a variable which was not set before the test is not left behind; the
    // loop restores it if it was.
    unsetenv("XDG_DATA_HOME");
    for (const auto& [name, value] : saved_) setenv(name.c_str(), value.c_str(), 1);
    SettingsStoreTest::TearDown();
  }
  std::vector<std::pair<std::string, std::string>> saved_;
};

TEST_F(DataDirTest, ResolvesAndCreatesTheFolder) {
  // A folder given by the caller wins over the environment and is created if missing.
  EXPECT_EQ(SettingsStore::DefaultDataDir(dir_ / "option"), dir_ / "option");
  EXPECT_TRUE(fs::is_directory(dir_ / "option"));

  // With XDG_DATA_HOME unset, the place is the usual .local/share below HOME.
  EXPECT_EQ(SettingsStore::DefaultDataDir(), dir_ / "home/.local/share/quibbly");
  EXPECT_TRUE(fs::is_directory(dir_ / "home/.local/share/quibbly"));

  setenv("XDG_DATA_HOME", (dir_ / "xdg").c_str(), 1);
  EXPECT_EQ(SettingsStore::DefaultDataDir(), dir_ / "xdg/quibbly");
  EXPECT_TRUE(fs::is_directory(dir_ / "xdg/quibbly"));

  // A relative path here is ignored, as the XDG rules ask, and the lookup goes on to HOME.
  setenv("XDG_DATA_HOME", "relative/not/allowed", 1);
  EXPECT_EQ(SettingsStore::DefaultDataDir(), dir_ / "home/.local/share/quibbly");
}

}  // namespace
