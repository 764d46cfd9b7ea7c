#pragma once
// When to offer sharing the game for coins: the first time on the tenth solved
// level, then whenever two whole days have passed since the last showing.
#include <chrono>
#include <optional>

namespace ShareAndGetCoinsPopupRules {

using Moment = std::chrono::system_clock::time_point;

constexpr int kFirstShowing = 10;  // solved levels before the first offer
constexpr int kDaysBetween = 2;    // whole days between two offers

struct Check {
  bool counted = false;  // the check found the reference two days away
  int count = 0;         // the counter after the check
  bool show = false;     // offer now, and remember `reference`
  Moment reference{};    // the moment to store when `show`
};

// Whole days between two moments, whichever comes first.
long long WholeDaysApart(Moment a, Moment b);

// One check at `now`, given the stored reference (absent before the first
// showing) and the stored counter. Without a reference the reference is now and
// the moment compared is two days ahead, so every check counts until the first
// showing, which then stores that future moment.
Check TimerCheck(std::optional<Moment> stored, int count, Moment now);

}  // namespace ShareAndGetCoinsPopupRules
