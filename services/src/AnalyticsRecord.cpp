/*
 * Builds the analytics records for destinations A, B and C and turns each into a line of JSON. The
 * AnalyticsFanOut functions choose the names and value kinds per destination, and ToJsonLine
 * writes them out with the time it is given. C gets its values as text, while A and B keep numbers
 * as numbers.
 */
#include "services/AnalyticsRecord.h"

#include <charconv>
#include <nlohmann/json.hpp>

namespace {

nlohmann::json ValueJson(const AnalyticsRecord::Value& v) {
  if (const int* i = std::get_if<int>(&v)) return *i;
  if (const std::string* s = std::get_if<std::string>(&v)) return *s;
  // The float goes out as the double its shortest text names (2.5, not 2.4999...).
  std::string text = AnalyticsFanOut::NumberText(std::get<float>(v));
  // Widening 0.1f directly would print 0.10000000149...; going through the text "0.1" gives 0.1.
  // If parsing fails, d stays 0.
  double d = 0;
  std::from_chars(text.data(), text.data() + text.size(), d);
  return d;
}

AnalyticsRecord Make(char dest, const std::string& event, const std::string& param, AnalyticsRecord::Value v) {
  return AnalyticsRecord{dest, event, param, std::move(v)};
}

}  // namespace

const char* AnalyticsRecord::TypeName() const {
  // The cases follow the order of the variant's alternatives, so reordering those would mislabel
  // values.
  switch (value.index()) {
    case 0: return "int";
    case 1: return "string";
    default: return "float";
  }
}

std::string AnalyticsRecord::ToJsonLine(const std::string& time) const {
  nlohmann::json j = {{"destination", std::string(1, destination)}, {"event", event}};
  if (hasParam) {
    j["param"] = param;
    j["value"] = ValueJson(value);
    j["type"] = TypeName();
  }
  j["time"] = time;
  // Without the replace handler, dump throws on invalid UTF-8; here the bad bytes become
  // replacement characters. The indent of -1 keeps the record on one line.
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

namespace AnalyticsFanOut {

AnalyticsRecord PlatformEvent(const std::string& name) {
  // The 0 just fills the value; with hasParam false, no param, value or type is written.
  AnalyticsRecord r{'B', name, "", 0};
  r.hasParam = false;
  return r;
}

std::string NumberText(float v) {
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

Records IntEvent(const std::string& name, const std::string& param, int value) {
  return {Make('A', name, param, value), Make('B', name, param, value),
          Make('C', name, param, std::to_string(value))};
}

// The two-string form names its parameter differently per destination.
Records StringEvent(const std::string& name, const std::string& param) {
  // For ("Mode", "Easy"), A and B get Mode=Easy under event Mode, while C gets Easy=Easy.
  return {Make('A', name, name, param), Make('B', name, name, param), Make('C', name, param, param)};
}

// The caller's name becomes the parameter, under the fixed event "Multiplayer".
Records MultiplayerEvent(const std::string& name, int value) { return IntEvent("Multiplayer", name, value); }

Records PlayTime(float minutes) {
  const std::string p = "GC_AvgPlaytime";
  return {Make('A', "Multiplayer", p, minutes), Make('B', "Multiplayer", p, minutes),
          Make('C', "Multiplayer", p, NumberText(minutes))};
}

}  // namespace AnalyticsFanOut
