#include "SettingsFile.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>
#include <optional>
#include <system_error>

#include "engine/Log.h"

namespace qe {
namespace {

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS settings ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " kind INTEGER NOT NULL,"
    " value"  // no declared type: SQLite keeps each value exactly as bound
    ") WITHOUT ROWID";

bool IsCorruption(int rc) {
  int primary = rc & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

std::string Describe(sqlite3* db, int rc) {
  std::string text = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  return text + " (code " + std::to_string(rc) + ")";
}

std::string Timestamp() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

std::filesystem::path WithSuffix(const std::filesystem::path& path, const std::string& suffix) {
  return std::filesystem::path(path.native() + suffix);
}

std::string ImmutableUri(const std::filesystem::path& path) {
  std::string uri = "file:";
  for (char c : path.string()) {
    if (c == '%' || c == '?' || c == '#') {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", unsigned(static_cast<unsigned char>(c)));
      uri += escaped;
    } else {
      uri += c;
    }
  }
  return uri + "?immutable=1";
}

// Reads one row of (key, kind, value); nullopt for a row this build cannot use.
std::optional<SettingValue> ReadValue(sqlite3_stmt* row) {
  int type = sqlite3_column_type(row, 2);
  switch (sqlite3_column_int(row, 1)) {
    case int(SettingKind::Int): {
      sqlite3_int64 v = sqlite3_column_int64(row, 2);
      if (type != SQLITE_INTEGER || v < std::numeric_limits<int>::min() ||
          v > std::numeric_limits<int>::max())
        return std::nullopt;
      return SettingValue(int(v));
    }
    case int(SettingKind::Float):
      if (type != SQLITE_FLOAT && type != SQLITE_INTEGER) return std::nullopt;
      return SettingValue(float(sqlite3_column_double(row, 2)));
    case int(SettingKind::String): {
      if (type != SQLITE_TEXT && type != SQLITE_BLOB) return std::nullopt;
      const void* bytes = type == SQLITE_TEXT ? static_cast<const void*>(sqlite3_column_text(row, 2))
                                              : sqlite3_column_blob(row, 2);
      int size = sqlite3_column_bytes(row, 2);
      return SettingValue(std::string(static_cast<const char*>(bytes), size_t(size)));
    }
  }
  return std::nullopt;
}

}  // namespace

SettingsFile::SettingsFile(std::filesystem::path path) : path_(std::move(path)), copies_(path_) {
  std::string error;
  MoveStrayFolders();
  // An empty file beside good copies is a store that lost its content (a write
  // cut short by the file system), not a first launch.
  std::error_code ec;
  if (copies_.Any() && std::filesystem::is_regular_file(path_, ec) && std::filesystem::file_size(path_, ec) == 0) {
    MoveAside("it is empty");
    restoredFrom_ = copies_.RestoreNewestGood();
  }
  OpenResult result = TryOpen(&error);
  if (result == OpenResult::Corrupt) {
    Close();
    MoveAside(error);
    restoredFrom_ = copies_.RestoreNewestGood();
    result = TryOpen(&error);
    if (result == OpenResult::Corrupt && !restoredFrom_.empty()) {
      // Checked good a moment ago; should it still not open, start clean.
      Close();
      MoveAside(error);
      restoredFrom_.clear();
      result = TryOpen(&error);
    }
  }
  if (result == OpenResult::Failed && std::filesystem::exists(path_)) {
    Close();
    readOnly_ = true;
    result = TryOpen(&error, readOnly_);
    if (result == OpenResult::Ok)
      LogError("Settings store " + path_.string() +
               " cannot be written; settings load, and saving is retried on each save");
  }
  if (result == OpenResult::Ok && !readOnly_) {
    KeepCopy();
    StartWriting();
  }
  if (result != OpenResult::Ok) {
    LogError("Settings store " + path_.string() + " cannot be used (" + error +
             "); settings are kept in memory and saving is retried on each save");
    Close();
  }
}

SettingsFile::~SettingsFile() {
  checkpointer_.reset();
  Close();
}

// A store that opened, passed its check and holds something becomes the newest
// good copy; one just restored from a copy is that copy already.
void SettingsFile::KeepCopy() {
  if (loaded_.empty() || !restoredFrom_.empty()) return;
  std::string error;
  if (!copies_.Keep(db_, &error))
    LogWarning("Settings store " + path_.string() + ": no good copy kept this time: " + error);
}

void SettingsFile::StartWriting() {
  readOnly_ = false;
  checkpointer_ = std::make_unique<SettingsCheckpointer>(path_);
  sqlite3_wal_hook(db_, &SettingsFile::OnWalCommit, this);  // replaces the automatic checkpoint
}

int SettingsFile::OnWalCommit(void* self, sqlite3* db, const char*, int pages) {
  auto* file = static_cast<SettingsFile*>(self);
  file->checkpointer_->Request();
  // Should the thread fall behind (a burst of saves on a busy machine), the log
  // must not grow without bound: copy it all here, waiting for the thread if it
  // is mid-checkpoint, so that the next commit starts the log afresh.
  if (pages >= kMaxLogPages) {
    std::unique_lock pause = file->checkpointer_->Pause();
    sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_RESTART, nullptr, nullptr);
  }
  return SQLITE_OK;
}

// A folder where SQLite expects its log, shared-memory index or journal makes every
// open fail; it is not ours, so it is moved aside rather than removed.
void SettingsFile::MoveStrayFolders() {
  for (const char* suffix : {"-wal", "-shm", "-journal"}) {
    std::filesystem::path stray = WithSuffix(path_, suffix);
    std::error_code ec;
    if (!std::filesystem::is_directory(std::filesystem::symlink_status(stray, ec))) continue;
    std::filesystem::path target = FreeAsideName(stray);
    std::filesystem::rename(stray, target, ec);
    if (ec)
      LogError("Settings store: a folder " + stray.string() + " is in the way and could not be moved: " +
               ec.message());
    else
      LogError("Settings store: moved a folder in the way, " + stray.string() + ", to " + target.string());
  }
}

bool SettingsFile::ReopenForWriting(std::string* error) {
  bool loadedBefore = db_ != nullptr;  // read-only: memory started from this file
  Close();
  MoveStrayFolders();
  OpenResult result = TryOpen(error);
  if (result == OpenResult::Ok && !loadedBefore && !loaded_.empty()) {
    // Memory started on defaults, so what the file holds was never shown; keep it
    // aside rather than mix it with this session's values.
    Close();
    MoveAside("it could not be read when the game started");
    result = TryOpen(error);
  }
  loaded_.clear();
  if (result != OpenResult::Ok) {
    Close();
    // Keep reading what there is: the next attempt starts from the same state.
    if (loadedBefore && TryOpen(error, true) != OpenResult::Ok) Close();
    loaded_.clear();
    readOnly_ = true;
    return false;
  }
  StartWriting();
  LogInfo("Settings store " + path_.string() + " is writable again");
  return true;
}

SettingsFile::OpenResult SettingsFile::TryOpen(std::string* error, bool readOnly) {
  loaded_.clear();
  std::error_code ec;
  bool existed = std::filesystem::exists(path_, ec);
  // Read-only, the file is opened as immutable: a WAL database in a folder that
  // cannot be written has no other way to be read.
  int rc = readOnly ? sqlite3_open_v2(ImmutableUri(path_).c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr)
                    : sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    *error = "cannot open: " + Describe(db_, rc);
    return existed && !readOnly ? OpenResult::Corrupt : OpenResult::Failed;
  }
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, 1000);
  const bool fresh = !existed && !readOnly;
  OpenResult result = readOnly ? OpenResult::Ok : Configure(error, fresh);
  if (result == OpenResult::Ok) result = CheckIntegrity(error);
  if (result == OpenResult::Ok) result = Load(error);
  if (fresh) sqlite3_exec(db_, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
  if (result == OpenResult::Ok && !Prepare(error)) result = OpenResult::Failed;
  return result;
}

SettingsFile::OpenResult SettingsFile::Configure(std::string* error, bool fresh) {
  // A file made just now holds nothing to lose: its header, log mode and table
  // are set up without waiting for the disk (a first start, and every test's,
  // saves about ten disk flushes). A crash part way leaves a file that fails
  // its check and is started afresh. Real values are written in the usual mode.
  if (fresh) sqlite3_exec(db_, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
  // Changing the journal mode needs write access; a read-only file keeps its mode
  // and is still read.
  char* message = nullptr;
  int rc = sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, &message);
  sqlite3_free(message);
  if (IsCorruption(rc)) {
    *error = "not a database: " + Describe(db_, rc);
    return OpenResult::Corrupt;
  }
  if (rc != SQLITE_OK) LogWarning("Settings store " + path_.string() + ": WAL mode unavailable: " + Describe(db_, rc));
  if (!fresh) sqlite3_exec(db_, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
  // After a checkpoint the log is reused from its start and cut back to this size.
  sqlite3_exec(db_, ("PRAGMA journal_size_limit=" + std::to_string(kLogSizeLimit)).c_str(), nullptr, nullptr,
               nullptr);
  return OpenResult::Ok;
}

SettingsFile::OpenResult SettingsFile::CheckIntegrity(std::string* error) {
  sqlite3_stmt* check = nullptr;
  int rc = sqlite3_prepare_v2(db_, "PRAGMA integrity_check", -1, &check, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_step(check);
  std::string verdict;
  if (rc == SQLITE_ROW) verdict = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
  sqlite3_finalize(check);
  if (rc != SQLITE_ROW) {
    *error = "integrity check failed: " + Describe(db_, rc);
    return IsCorruption(rc) || rc == SQLITE_ERROR ? OpenResult::Corrupt : OpenResult::Failed;
  }
  if (verdict != "ok") {
    *error = "integrity check: " + verdict;
    return OpenResult::Corrupt;
  }
  return OpenResult::Ok;
}

SettingsFile::OpenResult SettingsFile::Load(std::string* error) {
  // A read-only file cannot create the table; it may still hold one to read.
  int created = sqlite3_exec(db_, kSchema, nullptr, nullptr, nullptr);
  std::string createError = created == SQLITE_OK ? "" : Describe(db_, created);
  sqlite3_stmt* rows = nullptr;
  int rc = sqlite3_prepare_v2(db_, "SELECT key, kind, value FROM settings", -1, &rows, nullptr);
  if (rc != SQLITE_OK) {
    // No table because none could be made (a full disk, say) is not damage.
    if (created != SQLITE_OK && !IsCorruption(created)) {
      *error = "cannot create the table: " + createError;
      return OpenResult::Failed;
    }
    *error = "not a settings database: " + Describe(db_, rc);
    return IsCorruption(rc) || (rc & 0xff) == SQLITE_ERROR ? OpenResult::Corrupt : OpenResult::Failed;
  }
  while ((rc = sqlite3_step(rows)) == SQLITE_ROW) {
    std::string key(reinterpret_cast<const char*>(sqlite3_column_text(rows, 0)),
                    size_t(sqlite3_column_bytes(rows, 0)));
    if (auto value = ReadValue(rows))
      loaded_.insert_or_assign(std::move(key), std::move(*value));
    else
      LogWarning("Settings store " + path_.string() + ": ignoring unreadable entry \"" + key + "\"");
  }
  sqlite3_finalize(rows);
  if (rc != SQLITE_DONE) {
    *error = "cannot read: " + Describe(db_, rc);
    return IsCorruption(rc) ? OpenResult::Corrupt : OpenResult::Failed;
  }
  return OpenResult::Ok;
}

bool SettingsFile::Prepare(std::string* error) {
  const char* upsert = "INSERT OR REPLACE INTO settings (key, kind, value) VALUES (?1, ?2, ?3)";
  const char* erase = "DELETE FROM settings WHERE key = ?1";
  int rc = sqlite3_prepare_v3(db_, upsert, -1, SQLITE_PREPARE_PERSISTENT, &upsert_, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_prepare_v3(db_, erase, -1, SQLITE_PREPARE_PERSISTENT, &erase_, nullptr);
  if (rc != SQLITE_OK) *error = "cannot prepare writes: " + Describe(db_, rc);
  return rc == SQLITE_OK;
}

void SettingsFile::Close() {
  sqlite3_finalize(upsert_);
  sqlite3_finalize(erase_);
  upsert_ = erase_ = nullptr;
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

std::filesystem::path SettingsFile::FreeAsideName(const std::filesystem::path& file) {
  std::filesystem::path target = WithSuffix(file, ".corrupt-" + Timestamp());
  std::error_code ec;
  for (int n = 2; std::filesystem::exists(std::filesystem::symlink_status(target, ec)); ++n)
    target = WithSuffix(file, ".corrupt-" + Timestamp() + "-" + std::to_string(n));
  return target;
}

void SettingsFile::MoveAside(const std::string& reason) {
  std::filesystem::path target = FreeAsideName(path_);
  std::error_code ec;
  std::filesystem::rename(path_, target, ec);
  if (ec) {
    LogError("Settings store " + path_.string() + " is damaged (" + reason + ") and could not be moved to " +
             target.string() + ": " + ec.message());
    return;
  }
  // The log and journal belong to the damaged file; keep them beside it so that the
  // pair can still be opened together. The shared-memory index is rebuilt anyway.
  for (const char* suffix : {"-wal", "-journal"}) {
    std::error_code ignored;
    if (std::filesystem::exists(WithSuffix(path_, suffix), ignored))
      std::filesystem::rename(WithSuffix(path_, suffix), WithSuffix(target, suffix), ignored);
  }
  std::filesystem::remove(WithSuffix(path_, "-shm"), ec);
  setAside_ = target;
  LogError("Settings store " + path_.string() + " is damaged (" + reason + "); moved it to " +
           target.string());
}

bool SettingsFile::Exec(const char* sql, std::string* error) {
  int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK && error) *error = Describe(db_, rc);
  return rc == SQLITE_OK;
}

bool SettingsFile::WriteKey(const SettingsMap& values, const std::string& key, std::string* error) {
  auto it = values.find(key);
  sqlite3_stmt* stmt = it == values.end() ? erase_ : upsert_;
  sqlite3_bind_text(stmt, 1, key.data(), int(key.size()), SQLITE_STATIC);
  if (it != values.end()) {
    const SettingValue& value = it->second;
    sqlite3_bind_int(stmt, 2, int(KindOf(value)));
    if (auto* i = std::get_if<int>(&value)) sqlite3_bind_int64(stmt, 3, *i);
    if (auto* f = std::get_if<float>(&value)) sqlite3_bind_double(stmt, 3, double(*f));
    if (auto* s = std::get_if<std::string>(&value))
      sqlite3_bind_text64(stmt, 3, s->data(), s->size(), SQLITE_STATIC, SQLITE_UTF8);
  }
  int rc = sqlite3_step(stmt);
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  if (rc != SQLITE_DONE) *error = Describe(db_, rc);
  return rc == SQLITE_DONE;
}

bool SettingsFile::Commit(const SettingsMap& values, const std::set<std::string, std::less<>>& keys,
                          bool clearAll, std::string* error) {
  // A store that could not be written when it opened (disk full, folder read-only)
  // is opened again for each save until one works.
  if ((!db_ || readOnly_) && !ReopenForWriting(error)) return false;
  if (!Exec("BEGIN IMMEDIATE", error)) return false;
  bool ok = !clearAll || Exec("DELETE FROM settings", error);
  for (auto it = keys.begin(); ok && it != keys.end(); ++it) ok = WriteKey(values, *it, error);
  if (ok) ok = Exec("COMMIT", error);
  if (!ok && !sqlite3_get_autocommit(db_)) Exec("ROLLBACK", nullptr);
  return ok;
}

}  // namespace qe
