#pragma once
// SQLite engine: WAL journal, synchronous=FULL (a committed coin operation
// survives a power cut), foreign keys on, a busy timeout for a second process
// on the same file. Statements are prepared once per connection.
#include "server/DbConnection.h"

#include <string>
#include <functional>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace qs {

class SqliteConnection : public DbConnection {
 public:
  explicit SqliteConnection(const std::string& path);
  ~SqliteConnection() override;
  SqliteConnection(const SqliteConnection&) = delete;
  SqliteConnection& operator=(const SqliteConnection&) = delete;

  DbDialect dialect() const override { return DbDialect::Sqlite; }
  DbRows query(std::string_view sql, const DbParams& params) override;
  void script(std::string_view sql) override;
  void begin(bool write) override;
  void commit() override;
  void rollback() override;
  bool healthy() const override { return db_ != nullptr; }
  void afterCommit(std::function<void(bool committed)> fn) override;

  // Group commit: the jobs run between beginBatch and endBatch share one
  // transaction (each job's own transaction becomes a savepoint in it), so a
  // burst of writes costs one sync of the log instead of one each. endBatch
  // commits and then runs the jobs' afterCommit callbacks.
  void beginBatch();
  void endBatch();

 private:
  sqlite3_stmt* prepare(std::string_view sql);
  [[noreturn]] void fail(int rc, std::string_view what);

  sqlite3* db_ = nullptr;
  std::unordered_map<std::string, sqlite3_stmt*> statements_;
  bool batch_ = false;
  bool batchBroken_ = false;  // the shared transaction ended under a job (an I/O error)
  bool inSavepoint_ = false;
  std::vector<std::function<void(bool)>> pending_;
};

}  // namespace qs
