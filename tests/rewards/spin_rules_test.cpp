// The free-spin timer's rules: when a batch is due and what the countdown reads.
#include <gtest/gtest.h>

#include <chrono>

#include "rewards/SpinRules.h"

using namespace std::chrono;
using Moment = SpinRules::Moment;

namespace {
const Moment kTen = sys_days{year{2024} / 3 / 1} + hours{10};  // the last spin went at 10:00
const Moment kDue = kTen + minutes{SpinRules::kWaitMinutes};   // 16:31
}  // namespace

TEST(SpinRules, BatchDueAroundTheWait) {
  struct Case {
    const char* what;
    Moment now;
    bool due;
  } cases[] = {
      {"right after the last spin", kTen + seconds{5}, false},
      {"an hour before", kDue - hours{1}, false},
      {"one minute and a second before", kDue - seconds{61}, false},
      {"exactly one minute before", kDue - minutes{1}, false},
      {"16:30:30, under a minute before", kDue - seconds{30}, true},
      {"at the due moment", kDue, true},
      {"long after", kDue + hours{30}, true},
      {"clock set back two days", kTen - hours{48}, true},
      {"clock set back so that exactly a day is left", kDue - hours{24}, true},
      {"just under a day left", kDue - hours{24} + seconds{1}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(SpinRules::BatchDue(kDue, c.now), c.due) << c.what;
}

TEST(SpinRules, CountdownReadsHoursAndMinutes) {
  struct Case {
    Moment now;
    const char* text;
  } cases[] = {
      {kTen + seconds{5}, "6:30"},            // 6 h 30 min 55 s left
      {kDue - minutes{61}, "1:01"},
      {kDue - seconds{59}, "0:00"},
      {kDue + minutes{5}, "0:05"},            // past due reads the time since
      {kDue - hours{25}, "1:00"},             // never a day count
  };
  for (const Case& c : cases) EXPECT_EQ(SpinRules::Countdown(kDue, c.now), c.text);
}

TEST(SpinRules, RemainingIsZeroOncePassed) {
  EXPECT_EQ(SpinRules::Remaining(kDue, kDue + seconds{3}), seconds{0});
  EXPECT_EQ(SpinRules::Remaining(kDue, kDue - seconds{90}), seconds{90});
}
