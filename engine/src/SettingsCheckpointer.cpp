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

std::unique_lock<std::mutex> SettingsCheckpointer::Pause() { return std::unique_lock(running_); }

void SettingsCheckpointer::Run() {
  std::unique_lock lock(mutex_);
  while (true) {
    wake_.wait(lock, [this] { return requested_ || stopping_; });
    if (stopping_) break;
    requested_ = false;
    lock.unlock();
    Checkpoint();
    lock.lock();
    // Later requests wait out the interval (or the stop) and then share one run.
    wake_.wait_for(lock, kInterval, [this] { return stopping_; });
  }
  if (db_) sqlite3_close_v2(db_);
}

bool SettingsCheckpointer::Open() {
  if (sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    LogWarning("Settings checkpoint: cannot open " + file_.string() + ": " + sqlite3_errmsg(db_));
    sqlite3_close_v2(db_);
    db_ = nullptr;
    return false;
  }
  sqlite3_busy_timeout(db_, 1000);
  // A connection that has never read the database has not attached to its log
  // yet, and a checkpoint through it finds nothing to copy: read once first.
  sqlite3_exec(db_, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr);
  return true;
}

void SettingsCheckpointer::Checkpoint() {
  std::lock_guard running(running_);
  if (!db_ && !Open()) return;
  // Passive: copies what it can without waiting for, or blocking, the writer.
  int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  if (rc != SQLITE_OK && rc != SQLITE_BUSY)
    LogWarning("Settings checkpoint of " + file_.string() + " failed: " + sqlite3_errmsg(db_));
}

}  // namespace qe
