/*
 * Keeps a short row of numbered snapshots beside the live settings database and puts one back when
 * asked. Keep writes a snapshot under a temporary name and gives it number 1 only after the older
 * ones have moved down. RestoreNewestGood walks the numbers upwards and copies the first file that
 * IsGood accepts over to the live path.
 */
#include "SettingsCopies.h"

#include <sqlite3.h>

#include <system_error>

#include "engine/Log.h"

namespace qe {
namespace {

// Appends to the whole file name, extension included: settings.db becomes settings.db.copy-1.
std::filesystem::path WithSuffix(const std::filesystem::path& path, const std::string& suffix) {
  return std::filesystem::path(path.native() + suffix);
}

// One text answer of a statement on db; nullopt-like empty with `ok` false.
bool FirstText(sqlite3* db, const char* sql, std::string& out) {
  sqlite3_stmt* stmt = nullptr;
  bool ok = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW;
  if (ok) {
    const unsigned char* text = sqlite3_column_text(stmt, 0);
    out = text ? reinterpret_cast<const char*>(text) : "";
  } else {
    // On failure out carries the error text instead, read before finalizing while it still belongs
    // to this statement.
    out = sqlite3_errmsg(db);
  }
  sqlite3_finalize(stmt);
  return ok;
}

}  // namespace

std::filesystem::path SettingsCopies::CopyPath(int n) const {
  return WithSuffix(live_, ".copy-" + std::to_string(n));
}

bool SettingsCopies::Any() const {
  std::error_code ec;
  for (int n = 1; n <= kKept; ++n)
    if (std::filesystem::is_regular_file(CopyPath(n), ec)) return true;
  return false;
}

bool SettingsCopies::Keep(sqlite3* db, std::string* error) {
  const std::filesystem::path fresh = WithSuffix(live_, ".copy-new");
  std::error_code ec;
  // VACUUM INTO refuses a target that already has content, so a leftover from an interrupted run
  // has to go first.
  std::filesystem::remove(fresh, ec);
  sqlite3_stmt* vacuum = nullptr;
  int rc = sqlite3_prepare_v2(db, "VACUUM INTO ?1", -1, &vacuum, nullptr);
  if (rc == SQLITE_OK) {
    const std::string target = fresh.string();
    sqlite3_bind_text(vacuum, 1, target.c_str(), int(target.size()), SQLITE_TRANSIENT);
    rc = sqlite3_step(vacuum);
  }
  sqlite3_finalize(vacuum);
  if (rc != SQLITE_DONE) {
    *error = sqlite3_errmsg(db);
    std::filesystem::remove(fresh, ec);
    return false;
  }
  // Oldest first, so that every copy that existed still exists under some name
  // if this stops half way.
  for (int n = kKept - 1; n >= 1; --n) {
    // With three kept, 2 moves to 3, replacing the oldest, and then 1 moves to 2. A gap in the
    // numbers is skipped.
    if (!std::filesystem::exists(CopyPath(n), ec)) continue;
    std::filesystem::rename(CopyPath(n), CopyPath(n + 1), ec);
    if (ec) LogWarning("Settings copy " + CopyPath(n).string() + " could not be moved down: " + ec.message());
  }
  std::filesystem::rename(fresh, CopyPath(1), ec);
  if (ec) {
    *error = ec.message();
    return false;
  }
  return true;
}

bool SettingsCopies::IsGood(const std::filesystem::path& file, std::string* why) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec) || std::filesystem::file_size(file, ec) == 0) {
    *why = "missing or empty";
    return false;
  }
  sqlite3* db = nullptr;
  bool ok = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK;
  std::string answer;
  // A sound database answers with the single row "ok"; otherwise the first row describes the
  // damage and ends up in why.
  if (ok) ok = FirstText(db, "PRAGMA integrity_check", answer) && answer == "ok";
  // A sound database without a settings table fails here, because the statement cannot be
  // prepared.
  if (ok) ok = FirstText(db, "SELECT count(*) FROM settings", answer);
  if (!ok) *why = db ? answer : "cannot open";
  // SQLite usually hands out a handle even when opening fails, so it is closed on every path;
  // closing null does nothing.
  sqlite3_close_v2(db);
  return ok;
}

// The live path must be free: copy_file without options reports an error for an existing target,
// so each good copy would be logged and passed over, and the result would be empty.
std::filesystem::path SettingsCopies::RestoreNewestGood() const {
  for (int n = 1; n <= kKept; ++n) {
    const std::filesystem::path copy = CopyPath(n);
    std::error_code ec;
    if (!std::filesystem::exists(copy, ec)) continue;
    std::string why;
    if (!IsGood(copy, &why)) {
      LogWarning("Settings copy " + copy.string() + " cannot be used either: " + why);
      continue;
    }
    // The copy itself stays as it is: should the live file fail again, it is
    // still there to be tried.
    if (!std::filesystem::copy_file(copy, live_, ec)) {
      LogError("Settings copy " + copy.string() + " could not be put in place: " + ec.message());
      continue;
    }
    LogError("Settings store " + live_.string() + ": restored the good copy " + copy.string());
    return copy;
  }
  return {};
}

}  // namespace qe
