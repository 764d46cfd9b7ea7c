#pragma once
// The stored form of a moment ("dateTime", and the spin, share and match timers):
// the decimal text of a signed 64-bit number whose bit 63 is set as a local-time
// flag and whose low 62 bits count 100 ns ticks since 0001-01-01 00:00 UTC. With the
// flag set the text is always negative.
#include <chrono>
#include <string>
#include <string_view>

namespace MomentCodec {

using Moment = std::chrono::system_clock::time_point;

// Ticks from 0001-01-01 to 1970-01-01, in 100 ns units.
inline constexpr long long kTicksAtUnixEpoch = 621355968000000000LL;

std::string Encode(Moment t);
// Accepts any decimal 64-bit number, with or without the flag bits (only the low
// 62 bits are read). Moments outside the clock's years (qe::Clock::Earliest() to
// Latest()) are clamped to them, so that arithmetic on them cannot overflow.
// False, and out untouched, when the text is not such a number.
bool Decode(std::string_view text, Moment& out);

}  // namespace MomentCodec
