// The fan-out of each logging call to the three destinations' event logs.
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <functional>

#include "analytics_log.h"
#include "engine/Log.h"
#include "services/AnalyticsManager.h"
#include "services/AnalyticsRecord.h"

namespace {

using nlohmann::json;

struct Expect {
  std::string param;
  json value;
  std::string type;
};

struct Case {
  const char* what;
  std::function<void()> log;
  std::string event;
  Expect a, b, c;
};

// GoogleTest finds this by the argument's type and prints the short name instead of the raw bytes
// of the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

class FanOut : public ::testing::TestWithParam<Case> {};

// One call must leave exactly one record in each of the three logs, with the same event name but
// the parameter, value and type expected for that destination.
TEST_P(FanOut, EachDestinationGetsItsOwnShape) {
  const Case& c = GetParam();
  AnalyticsLog log(::testing::UnitTest::GetInstance()->current_test_info()->name());
  c.log();
  for (auto [dest, want] : {std::pair{'A', c.a}, {'B', c.b}, {'C', c.c}}) {
    auto records = log.Read(dest);
    ASSERT_EQ(records.size(), 1u) << dest;
    const json& r = records[0];
    EXPECT_EQ(r["destination"], std::string(1, dest));
    EXPECT_EQ(r["event"], c.event) << dest;
    EXPECT_EQ(r["param"], want.param) << dest;
    EXPECT_EQ(r["value"], want.value) << dest;
    EXPECT_EQ(r["type"], want.type) << dest;
    EXPECT_TRUE(r["time"].is_string()) << dest;
  }
}

const std::string kDevice = "3f2a9c-device";

// A and B keep the number and its type, while C gets text: 215 is stored as "215". With two
// strings, C uses the second one as parameter name too, where A and B repeat the event name.
INSTANTIATE_TEST_SUITE_P(
    Calls, FanOut,
    ::testing::Values(
        Case{"hint 215", [] { AnalyticsManager::LogEvent("Hint", "Hint_used", 215); }, "Hint",
             {"Hint_used", 215, "int"}, {"Hint_used", 215, "int"}, {"Hint_used", "215", "string"}},
        Case{"empty parameter name", [] { AnalyticsManager::LogEvent("Invite_Friends", "", 0); }, "Invite_Friends",
             {"", 0, "int"}, {"", 0, "int"}, {"", "0", "string"}},
        Case{"negative value", [] { AnalyticsManager::LogEvent("level_up", "level", -3); }, "level_up",
             {"level", -3, "int"}, {"level", -3, "int"}, {"level", "-3", "string"}},
        Case{"two strings", [] { AnalyticsManager::LogEvent("spinwheel_spin_count", kDevice); },
             "spinwheel_spin_count", {"spinwheel_spin_count", kDevice, "string"},
             {"spinwheel_spin_count", kDevice, "string"}, {kDevice, kDevice, "string"}},
        Case{"multiplayer", [] { AnalyticsManager::LogMPEvent("GC_Real_Sessions", 1); }, "Multiplayer",
             {"GC_Real_Sessions", 1, "int"}, {"GC_Real_Sessions", 1, "int"}, {"GC_Real_Sessions", "1", "string"}},
        Case{"play time", [] { AnalyticsManager::LogMultiplayerPlayTime(2.5f); }, "Multiplayer",
             {"GC_AvgPlaytime", 2.5, "float"}, {"GC_AvgPlaytime", 2.5, "float"}, {"GC_AvgPlaytime", "2.5", "string"}}));

// A locale with a decimal comma must not leak into destination C's text.
TEST(PlayTimeText, HasAPointInEveryLocale) {
  const char* old = std::setlocale(LC_ALL, nullptr);
  // Copied at once, since the next setlocale call may overwrite the text that old points to.
  std::string saved = old ? old : "C";
  // Either locale will do; the French one is tried only when the German one cannot be set.
  bool comma = std::setlocale(LC_ALL, "de_DE.UTF-8") || std::setlocale(LC_ALL, "fr_FR.UTF-8");
  EXPECT_EQ(AnalyticsFanOut::NumberText(2.5f), "2.5");
  // 0.1f widened to double is about 0.100000001, which must not show in the text.
  EXPECT_EQ(AnalyticsFanOut::NumberText(0.1f), "0.1");  // no float noise
  EXPECT_EQ(AnalyticsFanOut::NumberText(3.0f), "3");
  std::setlocale(LC_ALL, saved.c_str());
  // The checks above have run by now; the skip just reports that they could not cover a decimal
  // comma.
  if (!comma) GTEST_SKIP() << "no decimal-comma locale installed; checked in the C locale only";
}

// The quotes and the line break must be escaped in the log, because Read takes one record per
// line; a raw break would split the last one.
TEST(EventLogs, KeepTheOrderOfLoggingAndTextWithQuotes) {
  AnalyticsLog log("order");
  for (int i = 0; i < 50; ++i) AnalyticsManager::LogEvent("level_up", "level", i);
  AnalyticsManager::LogEvent("Social", "say \"hi\"\n");
  auto records = log.Read('C');
  ASSERT_EQ(records.size(), 51u);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(records[i]["value"], std::to_string(i));
  EXPECT_EQ(records[50]["value"], "say \"hi\"\n");
}

TEST(EventLogs, AppendAcrossRestarts) {
  AnalyticsLog log("restart");
  AnalyticsManager::LogEvent("Hint", "Hint_used", 1);
  // Starting again on the same folder must add to the log, not empty it, so both values are found
  // in order.
  AnalyticsManager::StartIn(log.dir);  // the next run of the game
  AnalyticsManager::LogEvent("Hint", "Hint_used", 2);
  auto records = log.Read('A');
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1]["value"], 2);
}

// A folder that cannot be written: one log line, the events kept, and written in
// order once the folder can be made.
TEST(EventLogs, AFailingAppendIsLoggedOnceAndRetried) {
  AnalyticsLog log("blocked");
  AnalyticsManager::Stop();
  std::filesystem::remove_all(log.dir);
  // A plain file at this path keeps the folder from being created, so the appends fail.
  std::ofstream(log.dir) << "a file where the folder belongs";
  std::vector<std::string> lines;
  int listener = qe::AddLogListener([&](qe::LogLevel, std::string_view line) { lines.emplace_back(line); });
  auto count = [&](const std::string& fragment) {
    return std::count_if(lines.begin(), lines.end(),
                         [&](const std::string& l) { return l.find(fragment) != std::string::npos; });
  };
  AnalyticsManager::StartIn(log.dir);
  for (int i = 1; i <= 3; ++i) AnalyticsManager::LogEvent("Hint", "Hint_used", i);
  AnalyticsManager::Flush();
  EXPECT_EQ(count("cannot append"), 1);

  std::filesystem::remove(log.dir);
  // With the file gone the folder can be made again, and this event is written after the three
  // kept ones, giving 1 to 4.
  AnalyticsManager::LogEvent("Hint", "Hint_used", 4);
  auto records = log.Read('A');
  // Removed before the ASSERT, which could return early and leave a listener holding references to
  // dead locals.
  qe::RemoveLogListener(listener);
  ASSERT_EQ(records.size(), 4u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(records[i]["value"], i + 1);
  EXPECT_EQ(count("cannot append"), 1);
  EXPECT_EQ(count("works again"), 1);
}

}  // namespace
