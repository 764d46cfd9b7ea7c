#pragma once
// Blocking database work off the I/O threads. Each worker thread owns one
// connection. SQLite: one writer (SQLite has one write lock anyway; queueing
// here is cheaper than busy-waiting on it) and N readers in WAL mode.
// PostgreSQL: N workers that take reads and writes alike. A job that waited
// longer than the wait limit is failed without running, so a stuck database
// turns into quick 503 answers instead of a growing queue.
#include "server/DbConnection.h"

#include <atomic>
#include <condition_variable>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qs {

class Metrics;

class DbPool {
 public:
  // The job runs on a worker with its connection; `unavailable` tells it the
  // database could not be reached (or the job waited too long), in which case
  // `db` must not be used. Jobs post their own answers back to the I/O side.
  using Job = std::function<void(DbConnection* db, const char* unavailable)>;
  enum class Kind { Read, Write };

  // Opens one connection first (and migrates), so a bad --db fails at start.
  DbPool(std::string url, int workers, Metrics* metrics);
  ~DbPool();
  DbPool(const DbPool&) = delete;
  DbPool& operator=(const DbPool&) = delete;

  void submit(Kind kind, Job job);
  // Finishes the jobs already queued, then joins the workers.
  void shutdown();

  DbDialect dialect() const { return dialect_; }
  static std::unique_ptr<DbConnection> open(const std::string& url);

  std::chrono::milliseconds waitLimit{2000};
  // The most write jobs the SQLite writer commits together.
  static constexpr size_t kMaxBatch = 64;

 private:
  struct Queued {
    Job job;
    std::chrono::steady_clock::time_point queuedAt;
  };
  struct Queue {
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<Queued> jobs;
  };
  void work(Queue& queue, bool groupCommit);

  std::string url_;
  DbDialect dialect_;
  Metrics* metrics_;
  Queue writes_;
  Queue reads_;  // SQLite readers; unused on PostgreSQL
  std::vector<std::thread> threads_;
  std::atomic<bool> stopping_{false};
};

}  // namespace qs
