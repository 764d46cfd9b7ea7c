// The progress backup's text: what goes in comes back exactly, and a damaged,
// foreign or later backup is refused with a reason, before anything is read.
#include "progress/ProgressBackup.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

namespace {

using nlohmann::json;

// Checks the text form of a progress backup by writing a settings map, reading it back and
// comparing. The sample map holds whole numbers, text and a fraction, so a lost kind would show up
// as a difference. Other tests edit the written JSON and expect Read to return false with a
// fitting reason and to leave the caller's Contents alone. The last one compares two maps and
// checks the lines that describe what a restore would change.
qe::SettingsMap Progress() {
  return {{"Coins", 345},          {"Level", 9},         {"LevelS2", 3},
          {"StageStar0", 14},      {"stage1", 1},        {"TotalSpinsLeft", 2},
          {"playerName", std::string("Ada")},             {"Off_Line_AchievementIDS", std::string("a1,b2")},
          {"musicVolume", 0.25f},  {"dateTime", std::string("-8584034932458590423")},
          {"window.x", 130},       {"BackendPendingOps", std::string("[...]")}};
}

const std::string kDevice = "0123456789abcdef0123456789abcdef";

TEST(ProgressBackup, EverySettingComesBackWithItsKindButThisMachinesOwn) {
  const std::string text = ProgressBackup::Write(Progress(), kDevice, "2026-12-24T12:40:00");
  ProgressBackup::Contents c;
  std::string error;
  ASSERT_TRUE(ProgressBackup::Read(text, c, error)) << error;
  qe::SettingsMap expected = Progress();
  // These two keys belong to the machine and not to the player's progress, so they are missing
  // after the round trip.
  expected.erase("window.x");
  expected.erase("BackendPendingOps");
  EXPECT_EQ(c.settings, expected);
  EXPECT_EQ(c.deviceId, kDevice);
  EXPECT_EQ(c.created, "2026-12-24T12:40:00");
  EXPECT_EQ(c.code.size(), 8u);
  // The code has three characters, a dash and four more, eight in all.
  EXPECT_EQ(c.code[3], '-');
  // Another progress, another code.
  qe::SettingsMap other = Progress();
  // A single coin more must already give a different code, with device and time the same.
  other["Coins"] = 346;
  ProgressBackup::Contents d;
  ASSERT_TRUE(ProgressBackup::Read(ProgressBackup::Write(other, kDevice, "2026-12-24T12:40:00"), d, error));
  EXPECT_NE(c.code, d.code);
}

TEST(ProgressBackup, DamagedForeignAndLaterBackupsAreRefused) {
  const json good = json::parse(ProgressBackup::Write(Progress(), kDevice, "2026-12-24T12:40:00"));
  struct Case {
    const char* name;
    std::function<std::string()> text;
    const char* says;
  };
  // Makes a case from one change to a valid backup. The stored checksum is not recomputed, so a
  // changed value, key or device no longer fits it.
  auto edited = [&](std::function<void(json&)> edit) {
    return [=] {
      json j = good;
      edit(j);
      return j.dump();
    };
  };
  // The two version cases also break the checksum but expect a message about the version. Read
  // must therefore look at the version first, or a newer backup would be reported as damaged.
  const std::vector<Case> cases = {
      {"not JSON", [] { return std::string("QUIBBLY\x01\x02"); }, "not a Quibbly progress backup"},
      {"cut short", [&] { std::string t = good.dump(); return t.substr(0, t.size() / 2); }, "not a Quibbly"},
      {"another program's JSON", [] { return json{{"format", "other-game"}, {"version", 1}}.dump(); }, "not a Quibbly"},
      {"a value changed", edited([](json& j) { j["settings"]["Coins"]["i"] = 999999; }), "checksum does not match"},
      {"a key added", edited([](json& j) { j["settings"]["Level"] = {{"i", 50}}; j["settings"]["x"] = {{"i", 1}}; }), "checksum"},
      {"the device changed", edited([](json& j) { j["deviceId"] = "ffffffffffffffffffffffffffffffff"; }), "checksum"},
      {"no checksum", edited([](json& j) { j.erase("checksum"); }), "checksum"},
      {"no version", edited([](json& j) { j.erase("version"); }), "no version"},
      {"a later version", edited([](json& j) { j["version"] = ProgressBackup::kVersion + 1; }), "newer Quibbly"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ProgressBackup::Contents out;
    out.deviceId = "untouched";
    std::string error;
    EXPECT_FALSE(ProgressBackup::Read(c.text(), out, error));
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    EXPECT_EQ(out.deviceId, "untouched");
  }
}

// A cell of the wrong shape is refused even when the checksum fits it (a
// writer of another version, say).
TEST(ProgressBackup, ASettingOfNoKnownKindIsRefused) {
  // The four cells are an unknown kind, two kinds at once, a number far above the int limit of
  // 2147483647, and a value that is not an object.
  for (const json& cell : {json{{"b", true}}, json{{"i", 1}, {"s", "x"}}, json{{"i", 1e12}}, json("bare")}) {
    SCOPED_TRACE(cell.dump());
    json body = json::parse(ProgressBackup::Write({{"Coins", 1}}, kDevice, "now"));
    // The checksum covers the compact text of the object without its own field, so it is removed
    // before the sum is taken and put back afterwards. With any other recipe Read would stop at
    // the checksum and never reach the cell.
    body.erase("checksum");
    body["settings"]["Coins"] = cell;
    const std::string compact = body.dump();
    // Eight hex digits, padded with zeros, and the closing null.
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08lx", crc32(0L, reinterpret_cast<const Bytef*>(compact.data()), uInt(compact.size())));
    body["checksum"] = hex;
    ProgressBackup::Contents out;
    std::string error;
    EXPECT_FALSE(ProgressBackup::Read(body.dump(), out, error));
    EXPECT_NE(error.find("\"Coins\" cannot be read"), std::string::npos) << error;
  }
}

TEST(ProgressBackup, ChangesNameWhatARestoreWouldDo) {
  qe::SettingsMap now = {{"Coins", 20}, {"Level", 2}, {"TotalSpinsLeft", 2}};
  const auto lines = ProgressBackup::Changes(now, Progress());
  // Levels solved adds the stored next level minus one for each stage: now 2 - 1 = 1, then (9 - 1)
  // + (3 - 1) = 10. The first stage counts as open without a key, so "stage1" makes two. Missing
  // stars count as 0, a missing name reads as guest, and an equal value is marked as the same.
  const std::vector<std::string> expected = {"Coins: from 20 to 345",     "Levels solved: from 1 to 10",
                                             "Stars: from 0 to 14",        "Stages open: from 1 to 2",
                                             "Spins left: 2 (same)",       "Player: from guest to Ada"};
  EXPECT_EQ(lines, expected);
}

}  // namespace
