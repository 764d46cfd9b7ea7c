/*
 * Runs database jobs on worker threads, each with its own connection. SQLite gets one writer,
 * which groups queued jobs into a batch, and separate reader threads; other databases share one
 * queue among all workers. A job is called once, either with a connection or with null and an
 * error text.
 */
#include "server/DbPool.h"

#include "server/Metrics.h"
#include "server/Migrations.h"
#include "server/PgConnection.h"
#include "server/SqliteConnection.h"

#include <iostream>

namespace qs {

std::unique_ptr<DbConnection> DbPool::open(const std::string& url) {
  // The seven characters of "sqlite:" are cut off, so "sqlite:/tmp/a.db" opens "/tmp/a.db".
  if (url.rfind("sqlite:", 0) == 0) return std::make_unique<SqliteConnection>(url.substr(7));
  return std::make_unique<PgConnection>(url);
}

DbPool::DbPool(std::string url, int workers, Metrics* metrics) : url_(std::move(url)), metrics_(metrics) {
  // The first connection finds the dialect and applies the migrations before a worker starts, so
  // jobs meet a finished schema. It is closed again, and workers open their own on first use.
  auto first = open(url_);
  dialect_ = first->dialect();
  Migrations::apply(*first);
  first.reset();
  const bool sqlite = dialect_ == DbDialect::Sqlite;
  const int writers = sqlite ? 1 : std::max(1, workers);
  for (int i = 0; i < writers; ++i) threads_.emplace_back([this, sqlite] { work(writes_, sqlite); });
  if (sqlite)
    for (int i = 0; i < std::max(1, workers); ++i) threads_.emplace_back([this] { work(reads_, false); });
}

DbPool::~DbPool() { shutdown(); }

void DbPool::submit(Kind kind, Job job) {
  // The reads queue has threads only under SQLite, so for other dialects a read must go to the
  // shared queue or it would wait forever.
  Queue& queue = (kind == Kind::Read && dialect_ == DbDialect::Sqlite) ? reads_ : writes_;
  {
    std::lock_guard lock(queue.mutex);
    queue.jobs.push_back({std::move(job), std::chrono::steady_clock::now()});
  }
  queue.ready.notify_one();
}

void DbPool::shutdown() {
  // The exchange lets one call do the joining, so an explicit shutdown followed by the destructor
  // is fine. Workers leave once their queue is empty, so jobs already queued are still answered.
  if (stopping_.exchange(true)) return;
  writes_.ready.notify_all();
  reads_.ready.notify_all();
  for (auto& t : threads_) t.join();
  threads_.clear();
}

void DbPool::work(Queue& queue, bool groupCommit) {
  std::unique_ptr<DbConnection> db;
  std::vector<Queued> items;
  for (;;) {
    items.clear();
    {
      std::unique_lock lock(queue.mutex);
      queue.ready.wait(lock, [&] { return stopping_ || !queue.jobs.empty(); });
      if (queue.jobs.empty()) return;  // stopping, and nothing left
      // What is queued now goes together; nothing waits for more to arrive.
      const size_t take = groupCommit ? std::min(queue.jobs.size(), kMaxBatch) : 1;
      for (size_t i = 0; i < take; ++i) {
        items.push_back(std::move(queue.jobs.front()));
        queue.jobs.pop_front();
      }
    }
    const auto now = std::chrono::steady_clock::now();
    std::vector<Queued*> due;
    // Jobs that waited too long are answered here, before a connection is needed. The due list
    // points into items, which must not change until the batch is done.
    for (Queued& item : items) {
      const auto waited = now - item.queuedAt;
      if (metrics_) metrics_->observeDbWait(std::chrono::duration<double>(waited).count());
      if (waited > waitLimit)
        item.job(nullptr, "the database is busy");
      else
        due.push_back(&item);
    }
    if (due.empty()) continue;
    // A lost connection is replaced when the next jobs arrive. If that fails, these jobs get the
    // error and the loop goes on, so a later batch tries again.
    if (!db || !db->healthy()) {
      try {
        db = open(url_);
      } catch (const std::exception& e) {
        db.reset();
        std::cerr << "quibbly-server: database: " << e.what() << "\n";
        for (Queued* item : due) item->job(nullptr, "the database is unavailable");
        continue;
      }
    }
    // A single job gains nothing from a batch, so batching starts at two.
    auto* sqlite = groupCommit && due.size() > 1 ? dynamic_cast<SqliteConnection*>(db.get()) : nullptr;
    if (sqlite) {
      try {
        sqlite->beginBatch();
      } catch (const std::exception& e) {
        sqlite = nullptr;  // run them one by one
      }
    }
    for (Queued* item : due) item->job(db.get(), nullptr);
    if (sqlite) sqlite->endBatch();
  }
}

}  // namespace qs
