// The script driver's line parser on any line: a command and its arguments, and
// numbers and dates read only when they are whole and in range.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/Clock.h"
#include "engine/headless/ScriptLine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string line(reinterpret_cast<const char*>(data), size);
  qe::ScriptLine parsed = qe::ScriptLine::Split(line);
  if (parsed.command.empty() && !parsed.args.empty()) std::abort();
  for (const std::string& arg : parsed.args) {
    if (arg.empty()) std::abort();
    double seconds;
    if (qe::ScriptLine::Seconds(arg, seconds) && !(seconds >= 0 && seconds <= qe::ScriptLine::kMaxSeconds))
      std::abort();
    int frames;
    if (qe::ScriptLine::FrameCount(arg, frames) && (frames < 0 || frames > qe::ScriptLine::kMaxFrames))
      std::abort();
    double number;
    if (qe::ScriptLine::Number(arg, number) && !std::isfinite(number)) std::abort();
    qe::LocalDateTime when;
    if (qe::Clock::ParseIso(arg.c_str(), when)) {
      if (when.year < qe::Clock::kFirstYear || when.year > qe::Clock::kLastYear) std::abort();
      qe::Clock clock;
      clock.SetNow(when);
      (void)(clock.Now() - qe::Clock::Earliest());
    }
  }
  return 0;
}
