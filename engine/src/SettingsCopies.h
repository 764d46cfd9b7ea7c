#pragma once
// The last good copies of the settings store, kept beside it as
// <name>.copy-1 (newest) to <name>.copy-3.
//
// A copy is taken when the store opens and has passed its integrity check, so
// each copy is a state the game has read back whole. When the live file fails
// its check at start (or is found empty), the newest copy that passes the same
// check takes its place; older copies are tried in turn.
#include <filesystem>
#include <string>

struct sqlite3;

namespace qe {

class SettingsCopies {
 public:
  static constexpr int kKept = 3;

  explicit SettingsCopies(std::filesystem::path live) : live_(std::move(live)) {}

  // <live>.copy-N, N from 1 (newest) to kKept.
  std::filesystem::path CopyPath(int n) const;
  bool Any() const;
  // Writes a snapshot of the open, checked database and shifts the older copies
  // down, dropping the oldest. The copies stay as they were when it fails.
  bool Keep(sqlite3* db, std::string* error);
  // Puts the newest copy that passes the integrity check where the live file
  // was (which must be gone). Returns that copy's path, or empty when none does.
  std::filesystem::path RestoreNewestGood() const;
  // Whether the file is a settings database that passes the integrity check.
  static bool IsGood(const std::filesystem::path& file, std::string* why);

 private:
  std::filesystem::path live_;
};

}  // namespace qe
