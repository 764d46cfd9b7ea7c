#pragma once
// Folds the settings store's write-ahead log back into the database on a thread of
// its own, through its own connection, so that the disk sync a checkpoint needs
// never stalls the main thread. Commits stay on the main thread; a checkpoint
// changes where committed pages live, never what is committed, and is safe to
// interrupt at any point.
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

struct sqlite3;

namespace qe {

class SettingsCheckpointer {
 public:
  explicit SettingsCheckpointer(std::filesystem::path file);
  ~SettingsCheckpointer();  // waits for a running checkpoint, then stops
  SettingsCheckpointer(const SettingsCheckpointer&) = delete;
  SettingsCheckpointer& operator=(const SettingsCheckpointer&) = delete;

  // Asks for a checkpoint soon; returns at once.
  void Request();

 private:
  void Run();
  void Checkpoint();

  std::filesystem::path file_;
  sqlite3* db_ = nullptr;  // used by the thread only
  std::mutex mutex_;
  std::condition_variable wake_;
  bool requested_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace qe
