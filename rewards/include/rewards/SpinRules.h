#pragma once
// The free-spin timer on its own: when a batch of spins is due and what the
// countdown reads. The stored moments are compared with the local time.
#include <chrono>
#include <string>

namespace SpinRules {

using Moment = std::chrono::system_clock::time_point;

inline constexpr int kBatch = 2;           // free spins in a batch, and the cap
inline constexpr int kWaitMinutes = 391;   // 6 h 31 min after the last spin of a batch

// The time left until `due`, zero once it has passed.
std::chrono::seconds Remaining(Moment due, Moment now);
// Due when under a minute is left, or a day or more (the clock was set back).
bool BatchDue(Moment due, Moment now);
// The spin button's countdown "h:mm": hours of the day (0-23) and minutes of
// the absolute difference between the two moments.
std::string Countdown(Moment due, Moment now);

}  // namespace SpinRules
