// The fan-out of each logging call to the three destinations' event logs.
#include <gtest/gtest.h>

#include <clocale>
#include <functional>

#include "analytics_log.h"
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

void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

class FanOut : public ::testing::TestWithParam<Case> {};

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
  std::string saved = old ? old : "C";
  bool comma = std::setlocale(LC_ALL, "de_DE.UTF-8") || std::setlocale(LC_ALL, "fr_FR.UTF-8");
  EXPECT_EQ(AnalyticsFanOut::NumberText(2.5f), "2.5");
  EXPECT_EQ(AnalyticsFanOut::NumberText(0.1f), "0.1");  // no float noise
  EXPECT_EQ(AnalyticsFanOut::NumberText(3.0f), "3");
  std::setlocale(LC_ALL, saved.c_str());
  if (!comma) GTEST_SKIP() << "no decimal-comma locale installed; checked in the C locale only";
}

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
  AnalyticsManager::StartIn(log.dir);  // the next run of the game
  AnalyticsManager::LogEvent("Hint", "Hint_used", 2);
  auto records = log.Read('A');
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1]["value"], 2);
}

}  // namespace
