// When the share-for-coins offer comes: the first time on the tenth solved
// level, then only once two whole days lie between the check and the stored
// reference, in either direction.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>

#include "rewards/ShareAndGetCoinsPopupRules.h"

using namespace std::chrono_literals;
using ShareAndGetCoinsPopupRules::Moment;
using ShareAndGetCoinsPopupRules::TimerCheck;

namespace {

const Moment kFirst = Moment{} + 490'000h;  // the moment of the first showing (in 2025)
constexpr auto kDay = 24h;

struct Case {
  const char* what;
  std::optional<Moment> stored;
  int count;
  Moment now;
  bool counted, show;
  int countAfter;
  std::optional<Moment> reference;  // stored when shown
};

class ShareTimer : public ::testing::TestWithParam<Case> {};

TEST_P(ShareTimer, Check) {
  const Case& c = GetParam();
  auto r = TimerCheck(c.stored, c.count, c.now);
  EXPECT_EQ(r.counted, c.counted);
  EXPECT_EQ(r.show, c.show);
  EXPECT_EQ(r.count, c.countAfter);
  if (c.reference) EXPECT_EQ(r.reference, *c.reference);
}

const Moment kAfterFirst = kFirst + 2 * kDay;  // what the first showing stores

INSTANTIATE_TEST_SUITE_P(
    Cases, ShareTimer,
    ::testing::Values(
        Case{"first solved level ever", std::nullopt, 0, kFirst, true, false, 1, {}},
        Case{"ninth solved level", std::nullopt, 8, kFirst, true, false, 9, {}},
        Case{"tenth solved level shows, two days ahead", std::nullopt, 9, kFirst, true, true, 10, kAfterFirst},
        Case{"three days after the first showing", kAfterFirst, 10, kFirst + 3 * kDay, false, false, 10, {}},
        Case{"four days after, just short", kAfterFirst, 10, kFirst + 4 * kDay - 1s, false, false, 10, {}},
        Case{"four days after the first showing", kAfterFirst, 10, kFirst + 4 * kDay, true, true, 11,
             kFirst + 4 * kDay},
        Case{"five days after: the reference becomes now", kAfterFirst, 10, kFirst + 5 * kDay, true, true, 11,
             kFirst + 5 * kDay},
        Case{"clock moved back a week", kAfterFirst, 10, kFirst - 7 * kDay, true, true, 11, kFirst - 7 * kDay},
        Case{"a day and 23 hours later", kFirst, 12, kFirst + 47h + 59min, false, false, 12, {}},
        Case{"a counter below ten still waits with a reference", kFirst, 3, kFirst + 3 * kDay, true, false, 4, {}}),
    [](const auto& info) {
      std::string n = info.param.what;
      for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

}  // namespace
