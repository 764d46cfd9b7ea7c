#pragma once
// Frame time, time scale, game time, real time since start, and the local date
// and time. The backend advances it once per frame; tests can set the date.
#include <chrono>
#include <cstdint>

namespace qe {

struct LocalDateTime {
  int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
  int millisecond = 0;
};

class Clock {
 public:
  using SysTime = std::chrono::system_clock::time_point;

  // The years the game's dates may fall in: `--now` and `set now` refuse others,
  // and stored moments are clamped to them. Any two such moments lie less than the
  // 292 years apart that a nanosecond count can hold, so their difference never
  // overflows.
  static constexpr int kFirstYear = 1970, kLastYear = 2200;
  static constexpr SysTime Earliest() {
    return SysTime(std::chrono::sys_days(std::chrono::year(kFirstYear) / 1 / 1));
  }
  static constexpr SysTime Latest() {  // the end of kLastYear
    return SysTime(std::chrono::sys_days(std::chrono::year(kLastYear + 1) / 1 / 1));
  }

  // Called by the backend at the start of each frame with the real seconds since
  // the previous frame.
  void Advance(double realDelta);

  double deltaTime() const { return delta_ * timeScale_; }
  double unscaledDeltaTime() const { return delta_; }
  double timeScale() const { return timeScale_; }
  void SetTimeScale(double s) { timeScale_ = s < 0 ? 0 : s; }
  double time() const { return gameTime_; }                   // scaled, since start
  double unscaledTime() const { return unscaledTime_; }       // unscaled, since start
  double realtimeSinceStartup() const { return unscaledTime_; }
  long frameCount() const { return frame_; }

  // Wall-clock "now". Starts at the system time, or at SetNow's moment, and then
  // moves with real time (headless: with the fixed steps).
  SysTime Now() const;
  // Sets the current local date and time (tests, --now, `set now`).
  void SetNow(const LocalDateTime& local);
  void SetNow(SysTime t);
  LocalDateTime LocalNow() const;

  static LocalDateTime ToLocal(SysTime t);
  static SysTime FromLocal(const LocalDateTime& local);
  // "YYYY-MM-DDTHH:MM:SS"; false when the text is not such a moment or its year
  // is outside kFirstYear to kLastYear.
  static bool ParseIso(const char* text, LocalDateTime& out);

 private:
  double delta_ = 0;
  double timeScale_ = 1;
  double gameTime_ = 0;
  double unscaledTime_ = 0;
  long frame_ = 0;
  bool fixedNow_ = false;
  SysTime nowBase_{};
  double nowBaseReal_ = 0;
};

}  // namespace qe
