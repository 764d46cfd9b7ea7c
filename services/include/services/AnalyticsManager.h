#pragma once
// Usage events. Every event goes to three destinations, each written as an
// event log in the data folder ("analytics/", one JSON object a line): A the
// app analytics, B the platform's custom events, C attribution. Logging returns
// at once; a writer thread does the appending.
#include <filesystem>
#include <functional>
#include <string>

#include "services/AnalyticsRecord.h"

class AnalyticsManager {
 public:
  static void LogEvent(const std::string& name, const std::string& param, int value);
  static void LogEvent(const std::string& name, const std::string& param);
  static void LogMPEvent(const std::string& name, int value);
  static void LogMultiplayerPlayTime(float minutes);
  // Straight to the platform's own analytics (B) only, with no parameters.
  static void LogPlatformEvent(const std::string& name);

  // Start-up: the event logs under the data folder and crash-report collection.
  static void StartAnalytics();
  // The event logs in `dir` from now on (tests; StartAnalytics uses the data folder).
  static void StartIn(const std::filesystem::path& dir);
  // Waits until every event logged so far is on disk (quit, tests).
  static void Flush();
  static void Stop();
  static std::filesystem::path LogDir();
  // Switches crash-report collection on; the crash reporter installs it.
  static std::function<void()> enableCrashReports;

 private:
  static void Send(const AnalyticsRecord* records, size_t count);
  static void Send(const AnalyticsFanOut::Records& records) { Send(records.data(), records.size()); }
};
