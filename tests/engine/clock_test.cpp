// Dates set from outside (--now, `set now`) are refused outside the clock's
// years, whose moments can be compared and subtracted without overflow.
#include "engine/Clock.h"

#include <gtest/gtest.h>

namespace {

TEST(Clock, ParseIsoRefusesYearsOutsideTheClock) {
  struct Case {
    const char* text;
    bool accepted;
  };
  const Case cases[] = {
      {"2024-03-01T10:00:00", true},  {"1970-01-01T00:00:00", true},  {"2200-12-31T23:59:59", true},
      {"1969-12-31T23:59:59", false}, {"2201-01-01T00:00:00", false}, {"1677-01-01T00:00:00", false},
      {"2262-06-01T00:00:00", false}, {"9999-01-01T00:00:00", false}, {"0000-01-01T00:00:00", false},
  };
  for (const Case& c : cases) {
    qe::LocalDateTime t;
    EXPECT_EQ(qe::Clock::ParseIso(c.text, t), c.accepted) << c.text;
  }
}

TEST(Clock, MomentsAtTheEndsOfItsYearsSubtractWithoutOverflow) {
  qe::LocalDateTime last;
  ASSERT_TRUE(qe::Clock::ParseIso("2200-12-31T23:59:59", last));
  qe::Clock clock;
  clock.SetNow(last);
  EXPECT_EQ(clock.LocalNow().year, 2200);
  EXPECT_LE(clock.Now(), qe::Clock::Latest() + std::chrono::hours(24));  // a local zone may sit ahead
  auto span = std::chrono::duration_cast<std::chrono::hours>(clock.Now() - qe::Clock::Earliest());
  EXPECT_GT(span.count(), 230 * 365 * 24);
}

}  // namespace
