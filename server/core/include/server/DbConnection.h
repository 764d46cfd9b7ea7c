#pragma once
// One database connection, used by one worker thread at a time. SQL is written
// once for both engines with $1..$N parameters; RETURNING, ON CONFLICT and
// CHECK work on both. Times are bigint milliseconds of the server clock.
#include "server/DbRow.h"

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace qs {

enum class DbDialect { Sqlite, Postgres };

// The database is unreachable, full or failing: the request answers 503.
class DbUnavailable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Two transactions collided (serialization failure, deadlock): run it again.
class DbRetry : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class DbConnection {
 public:
  virtual ~DbConnection() = default;
  virtual DbDialect dialect() const = 0;

  virtual DbRows query(std::string_view sql, const DbParams& params = {}) = 0;
  // Several statements without parameters (migrations).
  virtual void script(std::string_view sql) = 0;

  // `write` takes the write lock at once on SQLite (BEGIN IMMEDIATE), so two
  // writers never deadlock on a lock upgrade.
  virtual void begin(bool write) = 0;
  virtual void commit() = 0;
  virtual void rollback() = 0;

  // False after the connection broke; the pool opens a new one.
  virtual bool healthy() const = 0;

  // Runs `fn` once what the current job wrote is durable: at once, or, while
  // the pool commits several jobs together, after that commit (false when it
  // failed and nothing of the job was kept). Answers go out through this, so
  // a client never hears of a write before it is on disk.
  virtual void afterCommit(std::function<void(bool committed)> fn) { fn(true); }

  // Runs `fn` once the open transaction (a DbTransaction) is committed and
  // durable, or at once through afterCommit when none is open; never when it
  // rolls back. For copies kept outside the database, which must not see a
  // write that is then undone. Callbacks run in the order they were given.
  void onCommitted(std::function<void()> fn);
  bool inTransaction() const { return transactions_ > 0; }

 private:
  friend class DbTransaction;
  void transactionBegun() { ++transactions_; }
  void transactionEnded(bool committed);

  int transactions_ = 0;
  std::vector<std::function<void()>> committed_;
};

}  // namespace qs
