#pragma once
// Analytics events. For now each event is a debug log line; the event logs per
// destination come with the rewards issue.
#include <string>

class AnalyticsManager {
 public:
  static void LogEvent(const std::string& name, const std::string& param, int value);
  static void LogEvent(const std::string& name, const std::string& param);
};
