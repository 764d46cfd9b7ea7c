/*
 * Runs the server's SQL on one SQLite connection, with statements cached by their text and errors
 * sorted into retry, unavailable and other. Outside a batch, begin() and commit() are a plain
 * transaction. Between beginBatch() and endBatch() one outer transaction spans several jobs, each
 * normally a savepoint inside it, so they share a single commit. Callbacks given to afterCommit()
 * wait for that commit and learn its result. NOMUTEX turns off SQLite's own locking, so two
 * threads must not use the connection at once.
 */
#include "server/SqliteConnection.h"

#include <sqlite3.h>

#include <stdexcept>

namespace qs {
namespace {

// "$12" → "?12": SQLite numbers parameters that way, PostgreSQL the other.
std::string toSqliteParams(std::string_view sql) {
  // Replaces each dollar sign, even inside a quoted literal, so SQL text must use it for
  // parameters alone.
  std::string out(sql);
  for (char& c : out)
    if (c == '$') c = '?';
  return out;
}

}  // namespace

SqliteConnection::SqliteConnection(const std::string& path) {
  const int rc = sqlite3_open_v2(path.c_str(), &db_,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    // A failed open usually still yields a handle, which holds the message and must be closed;
    // read the message first. The destructor does not run when a constructor throws.
    std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    db_ = nullptr;
    throw DbUnavailable("cannot open " + path + ": " + message);
  }
  sqlite3_busy_timeout(db_, 5000);
  // Foreign keys are off by default in SQLite and must be turned on for each connection. FULL
  // syncs the log at each commit.
  script("pragma journal_mode=WAL; pragma synchronous=FULL; pragma foreign_keys=ON;");
}

SqliteConnection::~SqliteConnection() {
  // Statements go first: sqlite3_close refuses to close a connection that still has some.
  for (auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
  sqlite3_close(db_);
}

void SqliteConnection::fail(int rc, std::string_view what) {
  std::string message = std::string(what) + ": " + sqlite3_errmsg(db_);
  // Extended codes keep the primary code in the low byte: 517 (SQLITE_BUSY_SNAPSHOT) & 0xff is 5,
  // SQLITE_BUSY.
  const int primary = rc & 0xff;
  if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) throw DbRetry(message);
  if (primary == SQLITE_FULL || primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN || primary == SQLITE_READONLY ||
      primary == SQLITE_CORRUPT || primary == SQLITE_NOMEM)
    throw DbUnavailable(message);
  throw std::runtime_error(message);
}

// The key is the SQL before translation. Entries stay until the destructor, so put changing values
// in parameters, not in the text.
sqlite3_stmt* SqliteConnection::prepare(std::string_view sql) {
  std::string key(sql);
  auto it = statements_.find(key);
  if (it != statements_.end()) return it->second;
  sqlite3_stmt* stmt = nullptr;
  const std::string translated = toSqliteParams(sql);
  const int rc = sqlite3_prepare_v3(db_, translated.c_str(), static_cast<int>(translated.size()),
                                    SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
  if (rc != SQLITE_OK) fail(rc, "prepare");
  statements_.emplace(std::move(key), stmt);
  return stmt;
}

DbRows SqliteConnection::query(std::string_view sql, const DbParams& params) {
  sqlite3_stmt* stmt = prepare(sql);
  // Runs on return and on throw alike. A statement left unreset would keep its read open and could
  // not be bound again for the next call.
  struct Reset {
    sqlite3_stmt* s;
    ~Reset() {
      sqlite3_reset(s);
      sqlite3_clear_bindings(s);
    }
  } reset{stmt};
  for (size_t i = 0; i < params.size(); ++i) {
    // SQLite counts parameters from 1, so params[0] is $1.
    const int index = static_cast<int>(i + 1);
    const DbValue& v = params[i];
    int rc = SQLITE_OK;
    if (auto n = std::get_if<int64_t>(&v))
      rc = sqlite3_bind_int64(stmt, index, *n);
    else if (auto d = std::get_if<double>(&v))
      rc = sqlite3_bind_double(stmt, index, *d);
    else if (auto s = std::get_if<std::string>(&v))
      rc = sqlite3_bind_text(stmt, index, s->data(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
    else
      rc = sqlite3_bind_null(stmt, index);
    if (rc != SQLITE_OK) fail(rc, "bind");
  }
  DbRows rows;
  for (;;) {
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) fail(rc, "step");
    const int columns = sqlite3_column_count(stmt);
    std::vector<DbValue> cells;
    cells.reserve(columns);
    for (int c = 0; c < columns; ++c) {
      switch (sqlite3_column_type(stmt, c)) {
        case SQLITE_INTEGER: cells.emplace_back(static_cast<int64_t>(sqlite3_column_int64(stmt, c))); break;
        case SQLITE_FLOAT: cells.emplace_back(sqlite3_column_double(stmt, c)); break;
        case SQLITE_NULL: cells.emplace_back(std::monostate{}); break;
        default: {
          // Text and blobs both end up here. Ask for the text before the byte count, as the first
          // call may convert the value; the explicit length keeps embedded NULs.
          const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
          cells.emplace_back(std::string(text, sqlite3_column_bytes(stmt, c)));
        }
      }
    }
    rows.emplace_back(std::move(cells));
  }
  return rows;
}

void SqliteConnection::script(std::string_view sql) {
  char* error = nullptr;
  const std::string text(sql);
  const int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &error);
  if (rc != SQLITE_OK) {
    std::string message = error ? error : "";
    sqlite3_free(error);
    fail(rc, "exec: " + message);
  }
}

void SqliteConnection::begin(bool write) {
  if (batch_) {
    // Autocommit is on again when no transaction is open, so inside a batch it means the outer one
    // is gone. Later jobs then run in transactions of their own.
    if (sqlite3_get_autocommit(db_)) batchBroken_ = true;  // SQLite rolled the batch back
    script(batchBroken_ ? "begin immediate" : "savepoint job");
    inSavepoint_ = !batchBroken_;
    return;
  }
  // Immediate takes the write lock at the start, so a writer waits here and does not fail halfway
  // when it turns from reading to writing.
  script(write ? "begin immediate" : "begin");
}

void SqliteConnection::commit() {
  if (inSavepoint_) {
    inSavepoint_ = false;
    // Releasing merges the job into the batch; it becomes durable when endBatch() commits.
    script("release job");
    return;
  }
  script("commit");
}

void SqliteConnection::rollback() {
  if (inSavepoint_) {
    inSavepoint_ = false;
    // "rollback to" undoes the job but leaves the savepoint in place, so it must be released too.
    // If SQLite has already ended the transaction, there is no savepoint left to name.
    if (!sqlite3_get_autocommit(db_)) script("rollback to job; release job");
    return;
  }
  if (!sqlite3_get_autocommit(db_)) script("rollback");
}

// Outside a batch fn runs at once with true, so call this after commit().
void SqliteConnection::afterCommit(std::function<void(bool committed)> fn) {
  if (batch_)
    pending_.push_back(std::move(fn));
  else
    fn(true);
}

void SqliteConnection::beginBatch() {
  script("begin immediate");
  batch_ = true;
  batchBroken_ = false;
}

void SqliteConnection::endBatch() {
  batch_ = false;
  bool committed = !batchBroken_ && !sqlite3_get_autocommit(db_);
  if (committed) {
    try {
      script("commit");
    } catch (const std::exception&) {
      committed = false;
    }
  }
  // A failed commit can leave the transaction open; without the rollback the next begin would
  // fail.
  if (!committed && !sqlite3_get_autocommit(db_)) {
    try {
      script("rollback");
    } catch (const std::exception&) {
    }
  }
  std::vector<std::function<void(bool)>> callbacks;
  // Emptied before the calls, so a callback that throws leaves nothing behind for the next batch.
  callbacks.swap(pending_);
  for (auto& fn : callbacks) fn(committed);
}

}  // namespace qs
