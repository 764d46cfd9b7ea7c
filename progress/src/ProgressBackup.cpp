/*
 * Turns a settings map into JSON backup text and back, and lists how two settings maps differ in
 * the figures a player recognises. Write tags each value with its type and adds a checksum taken
 * over everything else in the document. Read repeats that calculation, so both sides must
 * serialise through Checksum in the same way. Read checks format, version, checksum, required
 * parts and then each setting, and fills the caller's result only once all of them have passed.
 */
#include "progress/ProgressBackup.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "progress/Global.h"

namespace {

using nlohmann::json;

// The text is dumped compactly with object keys in sorted order, so the file's indentation has no
// effect on the sum. Invalid UTF-8 is replaced rather than thrown on, and Write uses the same
// handler, so the sum still matches after reading.
std::uint32_t Checksum(const json& body) {
  const std::string text = body.dump(-1, ' ', false, json::error_handler_t::replace);
  return std::uint32_t(crc32(0L, reinterpret_cast<const Bytef*>(text.data()), uInt(text.size())));
}

std::string Hex(std::uint32_t v) {
  // Eight hex digits and the terminating null.
  char text[9];
  std::snprintf(text, sizeof text, "%08x", v);
  return text;
}

// The one-letter key keeps the type, which a bare JSON number would not: int 5 becomes {"i":5} and
// float 5 becomes {"f":5.0}.
json Encode(const qe::SettingValue& value) {
  if (auto* i = std::get_if<int>(&value)) return {{"i", *i}};
  if (auto* f = std::get_if<float>(&value)) return {{"f", *f}};
  return {{"s", std::get<std::string>(value)}};
}

bool Decode(const json& cell, qe::SettingValue& out) {
  if (!cell.is_object() || cell.size() != 1) return false;
  if (cell.contains("i") && cell["i"].is_number_integer()) {
    // Read wide first, so that a number beyond int is refused instead of being cut down to a wrong
    // value.
    auto v = cell["i"].get<long long>();
    if (v < INT_MIN || v > INT_MAX) return false;
    out = int(v);
    return true;
  }
  if (cell.contains("f") && cell["f"].is_number()) {
    out = cell["f"].get<float>();
    return true;
  }
  if (cell.contains("s") && cell["s"].is_string()) {
    out = cell["s"].get<std::string>();
    return true;
  }
  return false;
}

// A value stored under another type counts as absent and yields the default.
int IntOf(const qe::SettingsMap& m, const std::string& key, int def) {
  auto it = m.find(key);
  const int* v = it == m.end() ? nullptr : std::get_if<int>(&it->second);
  return v ? *v : def;
}

std::string StringOf(const qe::SettingsMap& m, const std::string& key) {
  auto it = m.find(key);
  const std::string* v = it == m.end() ? nullptr : std::get_if<std::string>(&it->second);
  return v ? *v : "";
}

// The figures a player knows their progress by.
struct Summary {
  int coins, levels, stars, stages, spins;
  std::string name;
};

Summary Summarise(const qe::SettingsMap& m) {
  Summary s{IntOf(m, "Coins", 20), 0, 0, 0, IntOf(m, "TotalSpinsLeft", 0), StringOf(m, "playerName")};
  for (int i = 0; i < Global::MAX_STAGES; ++i) {
    // The stored level is the one being played, so level 5 means 4 solved, and a missing key means
    // none. Stage 0 uses "Level"; i = 2 uses "LevelS3".
    s.levels += std::max(0, IntOf(m, i == 0 ? "Level" : "LevelS" + std::to_string(i + 1), 1) - 1);
    s.stars += IntOf(m, "StageStar" + std::to_string(i), 0);
    // Without a stored value only the first stage counts as open.
    s.stages += IntOf(m, "stage" + std::to_string(i), i == 0 ? 1 : 0) == 1 ? 1 : 0;
  }
  return s;
}

std::string Line(const std::string& what, const std::string& now, const std::string& then) {
  return what + ": " + (now == then ? then + " (same)" : "from " + now + " to " + then);
}

}  // namespace

// Write leaves these keys out and Read drops them, so restoring a file that contains them cannot
// change them.
bool ProgressBackup::IsLocalKey(std::string_view key) {
  return key.rfind("window.", 0) == 0 || key == "forceNetwork" || key == "videoAdsAvailable" ||
         key == "BackendPendingOps";
}

std::string ProgressBackup::Write(const qe::SettingsMap& settings, const std::string& deviceId,
                                  const std::string& created) {
  json values = json::object();
  for (const auto& [key, value] : settings)
    if (!IsLocalKey(key)) values[key] = Encode(value);
  json body = {{"format", kFormat}, {"version", kVersion}, {"created", created}, {"deviceId", deviceId},
               {"settings", values}};
  // The right side of the assignment is evaluated first, so the sum is taken before body has a
  // "checksum" member.
  body["checksum"] = Hex(Checksum(body));
  return body.dump(1, ' ', false, json::error_handler_t::replace) + "\n";
}

bool ProgressBackup::Read(const std::string& text, Contents& out, std::string& error) {
  // With exceptions off, malformed text gives a discarded value, which the next test turns into an
  // error message.
  json body = json::parse(text, nullptr, false);
  if (body.is_discarded() || !body.is_object() || !body.contains("format") || body["format"] != kFormat) {
    error = "This is not a Quibbly progress backup.";
    return false;
  }
  if (!body.contains("version") || !body["version"].is_number_integer() || body["version"].get<int>() < 1) {
    error = "This backup is damaged: it has no version.";
    return false;
  }
  // Tested before the checksum and the contents, so a newer file gets the advice to update and not
  // a report of damage.
  if (body["version"].get<int>() > kVersion) {
    error = "This backup was made by a newer Quibbly; update the game to restore it.";
    return false;
  }
  // Copied before the erase, which must come before Checksum because the stored sum never covered
  // itself.
  const json sum = body.contains("checksum") ? body["checksum"] : json();
  body.erase("checksum");
  const std::uint32_t actual = Checksum(body);
  if (!sum.is_string() || sum.get<std::string>() != Hex(actual)) {
    error = "This backup is damaged: its checksum does not match its contents.";
    return false;
  }
  if (!body.contains("settings") || !body["settings"].is_object() || !body.value("deviceId", json()).is_string() ||
      !body.value("created", json()).is_string()) {
    error = "This backup is damaged: a part of it is missing.";
    return false;
  }
  // Filled locally, so a bad setting halfway through leaves the caller's out untouched.
  Contents c;
  for (const auto& [key, cell] : body["settings"].items()) {
    qe::SettingValue v;
    if (!Decode(cell, v)) {
      error = "This backup is damaged: the setting \"" + key + "\" cannot be read.";
      return false;
    }
    if (!IsLocalKey(key)) c.settings.insert_or_assign(key, std::move(v));
  }
  c.deviceId = body["deviceId"].get<std::string>();
  c.created = body["created"].get<std::string>();
  c.code = Code(actual);
  out = std::move(c);
  return true;
}

// Seven base-32 digits, highest bits first; the first digit carries only the top two bits, so it
// is 0 to 3. A checksum of 33 gives "000-0011".
std::string ProgressBackup::Code(std::uint32_t checksum) {
  static const char* kDigits = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";  // no I, L, O or U to misread
  std::string code;
  for (int shift = 30; shift >= 0; shift -= 5) code += kDigits[(checksum >> shift) & 31u];
  return code.substr(0, 3) + "-" + code.substr(3);
}

std::vector<std::string> ProgressBackup::Changes(const qe::SettingsMap& now, const qe::SettingsMap& backup) {
  const Summary a = Summarise(now), b = Summarise(backup);
  std::vector<std::string> lines = {
      Line("Coins", std::to_string(a.coins), std::to_string(b.coins)),
      Line("Levels solved", std::to_string(a.levels), std::to_string(b.levels)),
      Line("Stars", std::to_string(a.stars), std::to_string(b.stars)),
      Line("Stages open", std::to_string(a.stages), std::to_string(b.stages)),
      Line("Spins left", std::to_string(a.spins), std::to_string(b.spins)),
  };
  // The player line is left out when neither side has a name.
  if (!b.name.empty() || !a.name.empty()) lines.push_back(Line("Player", a.name.empty() ? "guest" : a.name, b.name.empty() ? "guest" : b.name));
  return lines;
}
