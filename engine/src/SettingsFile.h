#pragma once
// The store file behind SettingsStore: one SQLite database in WAL mode with one
// table of (key, kind, value).
//
// Durability: Commit() runs the whole transaction on the caller's thread; it is
// appended to the write-ahead log and the log is not synced on each commit
// (synchronous=NORMAL). A committed transaction sits in the operating system's
// cache the moment Commit() returns, so killing the process at any point (even
// inside Commit) leaves the last committed state readable and the database intact.
//
// Every commit asks the SettingsCheckpointer thread for a checkpoint, which syncs
// the log, copies it into the database and syncs that; one starts at most every
// SettingsCheckpointer::kInterval. On power loss or a kernel crash the database
// stays consistent and holds every commit made before the last finished
// checkpoint began: what can be lost is the commits of the last interval plus the
// time a checkpoint takes (with a healthy disk, under a second of play). That is
// the price of a commit that costs no disk sync on the main thread.
//
// The log is reused from its start after each checkpoint and cut back to
// kLogSizeLimit bytes; should the thread fall behind, the main thread checkpoints
// itself once the log passes kMaxLogPages pages.
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "SettingsCheckpointer.h"
#include "SettingsCopies.h"
#include "engine/SettingsStore.h"

struct sqlite3;
struct sqlite3_stmt;

namespace qe {

class SettingsFile {
 public:
  // Opens or creates the file. A file that is not a readable, intact settings
  // database (or is empty beside good copies) is moved aside to
  // <name>.corrupt-<timestamp>; the newest good copy takes its place, or a new
  // file is made when there is none. An intact file with content is copied as
  // the newest good copy.
  explicit SettingsFile(std::filesystem::path path);
  ~SettingsFile();
  SettingsFile(const SettingsFile&) = delete;
  SettingsFile& operator=(const SettingsFile&) = delete;

  bool IsOpen() const { return db_ != nullptr; }
  // Where an unreadable file was moved when this one was opened; empty if none.
  const std::filesystem::path& SetAside() const { return setAside_; }
  // The good copy that replaced a damaged file at open; empty if none did.
  const std::filesystem::path& RestoredFrom() const { return restoredFrom_; }
  // What the file held when it was opened.
  SettingsMap TakeLoaded() { return std::move(loaded_); }

  // One transaction: clear everything first when clearAll, then write each key of
  // `keys` from `values` (deleting keys that are absent there). A file that could
  // only be read, or not at all, is first opened again for writing.
  bool Commit(const SettingsMap& values, const std::set<std::string, std::less<>>& keys,
              bool clearAll, std::string* error);

 private:
  static constexpr int kMaxLogPages = 256;
  static constexpr long long kLogSizeLimit = 256 * 1024;
  static int OnWalCommit(void* self, sqlite3* db, const char* name, int pages);
  static std::filesystem::path FreeAsideName(const std::filesystem::path& file);

  enum class OpenResult { Ok, Corrupt, Failed };
  OpenResult TryOpen(std::string* error, bool readOnly = false);
  OpenResult Configure(std::string* error, bool fresh);
  OpenResult CheckIntegrity(std::string* error);
  OpenResult Load(std::string* error);
  bool Prepare(std::string* error);
  void Close();
  void MoveAside(const std::string& reason);
  void MoveStrayFolders();
  void KeepCopy();
  void StartWriting();
  bool ReopenForWriting(std::string* error);
  bool Exec(const char* sql, std::string* error);
  bool WriteKey(const SettingsMap& values, const std::string& key, std::string* error);

  std::filesystem::path path_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* erase_ = nullptr;
  SettingsMap loaded_;
  bool readOnly_ = false;
  std::filesystem::path setAside_;
  SettingsCopies copies_;
  std::filesystem::path restoredFrom_;
  std::unique_ptr<SettingsCheckpointer> checkpointer_;
};

}  // namespace qe
