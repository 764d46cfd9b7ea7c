#include "SettingsCheckpointer.h"

#include <sqlite3.h>

#include <string>

#include "engine/Log.h"

namespace qe {

SettingsCheckpointer::SettingsCheckpointer(std::filesystem::path file)
    : file_(std::move(file)), thread_([this] { Run(); }) {}

SettingsCheckpointer::~SettingsCheckpointer() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void SettingsCheckpointer::Request() {
  {
    std::lock_guard lock(mutex_);
    requested_ = true;
  }
  wake_.notify_one();
}

void SettingsCheckpointer::Run() {
  std::unique_lock lock(mutex_);
  while (true) {
    wake_.wait(lock, [this] { return requested_ || stopping_; });
    if (stopping_) break;
    requested_ = false;
    lock.unlock();
    Checkpoint();
    lock.lock();
  }
  if (db_) sqlite3_close_v2(db_);
}

void SettingsCheckpointer::Checkpoint() {
  if (!db_) {
    if (sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
      LogWarning("Settings checkpoint: cannot open " + file_.string() + ": " + sqlite3_errmsg(db_));
      sqlite3_close_v2(db_);
      db_ = nullptr;
      return;
    }
    sqlite3_busy_timeout(db_, 1000);
  }
  // Passive: copies what it can without waiting for, or blocking, the writer.
  int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  if (rc != SQLITE_OK && rc != SQLITE_BUSY)
    LogWarning("Settings checkpoint of " + file_.string() + " failed: " + sqlite3_errmsg(db_));
}

}  // namespace qe
