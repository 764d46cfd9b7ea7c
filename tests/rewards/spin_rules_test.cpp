// The free-spin timer's rules: when a batch is due and what the countdown reads.
#include <gtest/gtest.h>

#include <chrono>
#include <limits>

#include "progress/MomentCodec.h"
#include "progress/StoredRanges.h"
#include "rewards/ShareAndGetCoinsPopupRules.h"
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

// Stored moments of "0" (year 1) or past the year 2200 are read as the clock's
// first or last moment, so the timer's arithmetic on them stays exact.
TEST(SpinRules, StoredMomentsAtTheEndsOfTheClockGiveSaneTimers) {
  Moment early, late;
  ASSERT_TRUE(MomentCodec::Decode("0", early));
  ASSERT_TRUE(MomentCodec::Decode("4611686018427387903", late));
  const Moment now = kTen;
  EXPECT_TRUE(SpinRules::BatchDue(early, now));
  EXPECT_EQ(SpinRules::Remaining(early, now), seconds{0});
  EXPECT_EQ(SpinRules::Countdown(early, now), "10:00");  // 1970-01-01 00:00 UTC to 2024-03-01 10:00
  EXPECT_TRUE(SpinRules::BatchDue(late, now)) << "a day or more left: the clock was set back";
  EXPECT_GT(SpinRules::Remaining(late, now), hours{24 * 365 * 170});
  EXPECT_EQ(ShareAndGetCoinsPopupRules::WholeDaysApart(early, now),
            duration_cast<hours>(now - sys_days{year{1970} / 1 / 1}).count() / 24);
  EXPECT_TRUE(ShareAndGetCoinsPopupRules::TimerCheck(early, 10, now).show);
  EXPECT_EQ(ShareAndGetCoinsPopupRules::TimerCheck(early, std::numeric_limits<int>::max(), now).count,
            StoredRanges::kMaxCounter)
      << "the share counter stops instead of wrapping";
}
