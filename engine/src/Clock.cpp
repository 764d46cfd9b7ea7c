/*
 * Keeps real and scaled game time, moved on by Advance once per frame, and tells the wall-clock
 * time. After SetNow the wall clock no longer follows the system but a given start plus the
 * unscaled time since. The rest converts between system and local time and reads ISO dates.
 */
#include "engine/Clock.h"

#include <cstdio>
#include <ctime>

namespace qe {

void Clock::Advance(double realDelta) {
  // A step back counts as none, so unscaled time never decreases.
  if (realDelta < 0) realDelta = 0;
  delta_ = realDelta;
  unscaledTime_ += realDelta;
  gameTime_ += realDelta * timeScale_;
  ++frame_;
}

Clock::SysTime Clock::Now() const {
  if (!fixedNow_) return std::chrono::system_clock::now();
  // Set to 12:00:00 at unscaled time 10, the clock reads 12:00:15 at 25; between calls of Advance
  // it stands still.
  auto elapsed = std::chrono::duration<double>(unscaledTime_ - nowBaseReal_);
  return nowBase_ + std::chrono::duration_cast<std::chrono::system_clock::duration>(elapsed);
}

void Clock::SetNow(SysTime t) {
  fixedNow_ = true;
  nowBase_ = t;
  nowBaseReal_ = unscaledTime_;
}

void Clock::SetNow(const LocalDateTime& local) { SetNow(FromLocal(local)); }

LocalDateTime Clock::LocalNow() const { return ToLocal(Now()); }

LocalDateTime Clock::ToLocal(SysTime t) {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
  // Rounds down before 1970 too: -1 ms becomes second -1 plus 999 ms, where plain division would
  // give a negative millisecond part.
  std::time_t secs = std::time_t(ms >= 0 ? ms / 1000 : (ms - 999) / 1000);
  std::tm tm{};
  localtime_r(&secs, &tm);
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
          int(ms - std::int64_t(secs) * 1000)};
}

Clock::SysTime Clock::FromLocal(const LocalDateTime& l) {
  std::tm tm{};
  tm.tm_year = l.year - 1900;
  tm.tm_mon = l.month - 1;
  tm.tm_mday = l.day;
  tm.tm_hour = l.hour;
  tm.tm_min = l.minute;
  tm.tm_sec = l.second;
  // Leaves it to mktime to find out whether daylight saving applies on that date.
  tm.tm_isdst = -1;
  std::time_t secs = mktime(&tm);
  return std::chrono::system_clock::from_time_t(secs) + std::chrono::milliseconds(l.millisecond);
}

bool Clock::ParseIso(const char* text, LocalDateTime& out) {
  LocalDateTime l;
  char sep = 0;
  int n = std::sscanf(text, "%4d-%2d-%2d%c%2d:%2d:%2d", &l.year, &l.month, &l.day, &sep, &l.hour,
                      &l.minute, &l.second);
  // All seven fields are required; text after the seconds, such as a fraction or a zone, is
  // ignored.
  if (n != 7 || (sep != 'T' && sep != ' ')) return false;
  if (l.year < kFirstYear || l.year > kLastYear) return false;
  // Second 60 is let through for leap seconds.
  if (l.month < 1 || l.month > 12 || l.day < 1 || l.day > 31 || l.hour > 23 || l.minute > 59 ||
      l.second > 60 || l.hour < 0 || l.minute < 0 || l.second < 0)
    return false;
  // Written only on success, so a failed parse leaves the caller's value alone.
  out = l;
  return true;
}

}  // namespace qe
