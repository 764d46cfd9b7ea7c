#include "progress/MomentCodec.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "engine/Clock.h"

namespace {

using namespace std::chrono;
using MomentCodec::Moment;

Moment Utc(int y, unsigned m, unsigned d, int h = 0, int min = 0, int s = 0) {
  return sys_days(year{y} / month{m} / day{d}) + hours(h) + minutes(min) + seconds(s);
}

TEST(MomentCodec, RoundTripsAcrossDates) {
  const Moment dates[] = {
      Utc(1970, 1, 1),
      Utc(1971, 3, 1, 6, 30),
      Utc(2000, 2, 29, 12, 34, 56),
      Utc(2024, 12, 31, 23, 59, 59) + microseconds(123456) + nanoseconds(700),
      Utc(2099, 7, 4, 1, 2, 3),
  };
  for (Moment t : dates) {
    std::string text = MomentCodec::Encode(t);
    Moment back;
    ASSERT_TRUE(MomentCodec::Decode(text, back)) << text;
    EXPECT_EQ(back, t) << text;
  }
}

TEST(MomentCodec, TextIsNegativeBecauseOfTheLocalFlag) {
  EXPECT_EQ(MomentCodec::Encode(system_clock::now()).front(), '-');
  EXPECT_EQ(MomentCodec::Encode(Utc(1970, 1, 1)).front(), '-');
}

// Fixed points of the format, so that the tick origin and the flag bit are the
// ones other readers of the stored settings expect, not merely self-consistent.
TEST(MomentCodec, KnownTexts) {
  EXPECT_EQ(MomentCodec::Encode(Utc(1970, 1, 1)), "-8602016068854775808");  // 621355968000000000 | 1 << 63
  Moment t;
  ASSERT_TRUE(MomentCodec::Decode("630822816000000000", t));  // no flag: 2000-01-01 00:00 UTC
  EXPECT_EQ(t, Utc(2000, 1, 1));
  ASSERT_TRUE(MomentCodec::Decode(MomentCodec::Encode(Utc(2000, 1, 1)), t));
  EXPECT_EQ(t, Utc(2000, 1, 1));
}

TEST(MomentCodec, MomentsBeyondTheClockAreClamped) {
  Moment t;
  ASSERT_TRUE(MomentCodec::Decode("0", t));  // 0001-01-01
  EXPECT_EQ(t, qe::Clock::Earliest());
  ASSERT_TRUE(MomentCodec::Decode("4611686018427387903", t));  // every tick bit set: year 14614
  EXPECT_EQ(t, qe::Clock::Latest());
  // Moments at either end can be subtracted from any other without overflow.
  EXPECT_EQ(std::chrono::duration_cast<std::chrono::hours>(qe::Clock::Latest() - qe::Clock::Earliest()).count(),
            (Utc(2201, 1, 1) - Utc(1970, 1, 1)) / std::chrono::hours(1));
}

TEST(MomentCodec, RefusesTextsThatAreNotNumbers) {
  const Moment before = Utc(2010, 5, 5);
  for (const char* text : {"", "abc", "12abc", " 123", "1.5", "-", "99999999999999999999999"}) {
    Moment t = before;
    EXPECT_FALSE(MomentCodec::Decode(text, t)) << '"' << text << '"';
    EXPECT_EQ(t, before) << '"' << text << '"';
  }
}

}  // namespace
