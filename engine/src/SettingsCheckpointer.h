#pragma once
// Folds the settings store's write-ahead log back into the database on a thread of
// its own, through its own connection, so that the disk syncs a checkpoint needs
// never stall the main thread. Commits stay on the main thread; a checkpoint
// changes where committed pages live, never what is committed, and is safe to
// interrupt at any point.
//
// Each commit asks for a checkpoint; requests are folded together and at most one
// checkpoint starts per kInterval, so a burst of saves costs one round of syncs.
// Once a checkpoint has finished, every commit made before it began is on disk.
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

struct sqlite3;

namespace qe {

class SettingsCheckpointer {
 public:
  static constexpr std::chrono::milliseconds kInterval{500};

  explicit SettingsCheckpointer(std::filesystem::path file);
  ~SettingsCheckpointer();  // waits for a running checkpoint, then stops
  SettingsCheckpointer(const SettingsCheckpointer&) = delete;
  SettingsCheckpointer& operator=(const SettingsCheckpointer&) = delete;

  // Asks for a checkpoint soon; returns at once.
  void Request();
  // Waits for a running checkpoint to end and keeps the thread from starting
  // another while the lock is held, so the caller can checkpoint itself (SQLite
  // lets one checkpoint run at a time and refuses a second at once).
  std::unique_lock<std::mutex> Pause();

 private:
  void Run();
  bool Open();
  void Checkpoint();

  std::filesystem::path file_;
  sqlite3* db_ = nullptr;  // used by the thread only
  std::mutex mutex_;
  std::mutex running_;  // held while a checkpoint runs
  std::condition_variable wake_;
  bool requested_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace qe
