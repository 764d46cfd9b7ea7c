#pragma once
// The progress backup: the whole stored progress (levels, stars, coins, stage
// unlocks, spins, the achievements queue, the player's identity and this
// installation's device identifier) as one small JSON text with its format
// name, version and a checksum, so that a damaged or foreign file is refused
// before anything changes.
//
//   {"format": "quibbly-progress", "version": 1, "created": "2026-12-24T12:40:00",
//    "deviceId": "...", "settings": {"Coins": {"i": 345}, ...}, "checksum": "1a2b3c4d"}
//
// Each setting keeps its kind ("i" int, "f" float, "s" string). The checksum is
// the CRC-32 of the same object without it, written compactly with sorted keys.
// The short code shown to the player ("7K2-M9QX") is that checksum in base 32: it
// tells two backups apart at a glance.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/SettingsStore.h"

class ProgressBackup {
 public:
  static constexpr const char* kFormat = "quibbly-progress";
  static constexpr int kVersion = 1;
  static constexpr const char* kExtension = ".quibbly-backup";

  // Settings of this machine and this session, never written to a backup and
  // kept as they are by a restore: the window's place, test switches, and the
  // backend writes still queued for this device.
  static bool IsLocalKey(std::string_view key);

  static std::string Write(const qe::SettingsMap& settings, const std::string& deviceId, const std::string& created);

  struct Contents {
    qe::SettingsMap settings;
    std::string deviceId;
    std::string created;
    std::string code;
  };
  // False with the reason in `error` (for the player) when the text is not a
  // backup of this game, of a later version, or damaged.
  static bool Read(const std::string& text, Contents& out, std::string& error);

  static std::string Code(std::uint32_t checksum);
  // What a restore changes, one line each ("Coins: from 20 to 345"), from the
  // progress that matters most to a player; unchanged ones say "same".
  static std::vector<std::string> Changes(const qe::SettingsMap& now, const qe::SettingsMap& backup);
};
