#pragma once
// One event as one destination receives it, and the fan-out rules that turn a
// logging call into the three destinations' records: A (app analytics), B (the
// platform's custom events) and C (attribution, string values only).
#include <array>
#include <string>
#include <variant>

struct AnalyticsRecord {
  using Value = std::variant<int, std::string, float>;
  char destination = 'A';
  std::string event;
  std::string param;
  Value value;
  bool hasParam = true;  // false: an event with no parameters at all

  // One JSON object on one line: destination, event, param, value, type, time.
  std::string ToJsonLine(const std::string& time) const;
  const char* TypeName() const;
};

namespace AnalyticsFanOut {
using Records = std::array<AnalyticsRecord, 3>;  // in the order A, B, C
Records IntEvent(const std::string& name, const std::string& param, int value);
Records StringEvent(const std::string& name, const std::string& param);
Records MultiplayerEvent(const std::string& name, int value);
Records PlayTime(float minutes);
// An event for the platform's own analytics alone (B), with no parameters.
AnalyticsRecord PlatformEvent(const std::string& name);
// Shortest round-trip text with a point, whatever the locale.
std::string NumberText(float v);
}  // namespace AnalyticsFanOut
