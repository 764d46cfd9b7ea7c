/*
 * Converts moments to and from the stored number by shifting between the 1970 and year 1 epochs
 * and setting or masking off the flag bits.
 */
#include "progress/MomentCodec.h"

#include <charconv>
#include <cstdint>
#include <ratio>

#include "engine/Clock.h"

namespace MomentCodec {
namespace {

using Ticks = std::chrono::duration<int64_t, std::ratio<1, 10'000'000>>;

constexpr uint64_t kLocalFlag = uint64_t(1) << 63;
constexpr uint64_t kTickMask = (uint64_t(1) << 62) - 1;

// Ticks since 1970 of the clock's first and last moments.
constexpr int64_t kMaxUnixTicks =
    std::chrono::duration_cast<Ticks>(qe::Clock::Latest().time_since_epoch()).count();
constexpr int64_t kMinUnixTicks =
    std::chrono::duration_cast<Ticks>(qe::Clock::Earliest().time_since_epoch()).count();

}  // namespace

std::string Encode(Moment t) {
  // floor rounds moments before 1970 down as well, where a plain cast would round them up towards
  // zero. 1970-01-01 00:00 UTC encodes as -8602016068854775808.
  int64_t unixTicks = std::chrono::floor<Ticks>(t.time_since_epoch()).count();
  uint64_t ticks = uint64_t(unixTicks + kTicksAtUnixEpoch) & kTickMask;
  return std::to_string(int64_t(ticks | kLocalFlag));
}

bool Decode(std::string_view text, Moment& out) {
  int64_t value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // Trailing characters are refused too: "12x" stops short of the end.
  if (text.empty() || ec != std::errc() || ptr != end) return false;
  int64_t unixTicks = int64_t(uint64_t(value) & kTickMask) - kTicksAtUnixEpoch;
  // Clamp before the cast below: 62 bits of ticks span over 14,000 years, too many for a 64-bit
  // nanosecond clock.
  if (unixTicks > kMaxUnixTicks) unixTicks = kMaxUnixTicks;
  if (unixTicks < kMinUnixTicks) unixTicks = kMinUnixTicks;
  out = Moment(std::chrono::duration_cast<Moment::duration>(Ticks(unixTicks)));
  return true;
}

}  // namespace MomentCodec
