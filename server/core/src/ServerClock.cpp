/*
 * Server time starts at the wall clock and then follows the steady clock times a scale, plus
 * offsetMs_, so later changes to the system clock do not move it.
 */
#include "server/ServerClock.h"

namespace qs {

ServerClock::ServerClock(double scale)
    : scale_(scale),
      startEpochMs_(std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count()),
      startSteady_(std::chrono::steady_clock::now()) {}

int64_t ServerClock::nowMs() const {
  const double elapsedMs =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - startSteady_).count();
  return startEpochMs_ + static_cast<int64_t>(elapsedMs * scale_) + offsetMs_.load();
}

std::chrono::milliseconds ServerClock::realFor(int64_t serverMs) const {
  // At scale 60, 60000 server milliseconds last 1000 real ones.
  return std::chrono::milliseconds(static_cast<int64_t>(serverMs / scale_));
}

}  // namespace qs
