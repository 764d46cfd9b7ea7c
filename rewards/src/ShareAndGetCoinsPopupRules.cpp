/*
 * Decides whether enough whole days have passed to count another check and, once the count reaches
 * kFirstShowing, to show the popup.
 */
#include "rewards/ShareAndGetCoinsPopupRules.h"

#include "progress/StoredRanges.h"

namespace ShareAndGetCoinsPopupRules {

long long WholeDaysApart(Moment a, Moment b) {
  auto gap = a > b ? a - b : b - a;
  return std::chrono::duration_cast<std::chrono::hours>(gap).count() / 24;
}

Check TimerCheck(std::optional<Moment> stored, int count, Moment now) {
  Moment reference = stored.value_or(now);
  // With nothing stored the gap becomes exactly kDaysBetween days, so a first check counts.
  Moment current = stored ? now : now + std::chrono::hours(24 * kDaysBetween);
  Check c;
  c.count = count;
  if (WholeDaysApart(current, reference) < kDaysBetween) return c;
  c.counted = true;
  c.count = StoredRanges::Add(count, 1);
  if (c.count < kFirstShowing) return c;
  c.show = true;
  c.reference = current;
  return c;
}

}  // namespace ShareAndGetCoinsPopupRules
