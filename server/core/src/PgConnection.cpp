/*
 * Runs statements on one PostgreSQL session and sorts what libpqxx throws: DbRetry when the
 * transaction can be run again, DbUnavailable when the connection is of no more use. The latter
 * also clears healthy_, which rollback checks before it sends anything. Each distinct SQL text is
 * prepared once per connection and then reused by name.
 */
#include "server/PgConnection.h"

#include <pqxx/pqxx>

namespace qs {

struct PgConnection::Session {
  explicit Session(const std::string& url) : conn(url), work(conn) {}
  pqxx::connection conn;
  // Declared after conn because it is built on it and must be destroyed first. A nontransaction
  // sends no begin of its own, which leaves begin, commit and rollback to the methods below.
  pqxx::nontransaction work;
};

PgConnection::PgConnection(const std::string& url) {
  try {
    session_ = std::make_unique<Session>(url);
  } catch (const std::exception& e) {
    healthy_ = false;
    throw DbUnavailable(std::string("cannot connect to PostgreSQL: ") + e.what());
  }
}

PgConnection::~PgConnection() = default;

template <class Fn>
auto PgConnection::guarded(Fn&& fn) -> decltype(fn()) {
  try {
    return fn();
  } catch (const pqxx::broken_connection& e) {
    healthy_ = false;
    throw DbUnavailable(e.what());
  } catch (const pqxx::sql_error& e) {
    const std::string state = e.sqlstate();
    // A serialization failure or a deadlock: the session itself still works, so healthy_ stays as
    // it is.
    if (state == "40001" || state == "40P01") throw DbRetry(e.what());
    // A server that went away mid-statement comes back as an error without a
    // state ("server closed the connection unexpectedly"): the server never
    // answered, so the connection is not to be trusted again.
    if (state.empty() || state.rfind("08", 0) == 0 || state.rfind("53", 0) == 0 || state.rfind("57", 0) == 0 ||
        lost()) {
      // Besides the empty state, this covers connection exceptions (class 08), insufficient
      // resources (53) and operator intervention (57), such as a server shutting down.
      healthy_ = false;
      throw DbUnavailable(e.what());
    }
    // Other errors, such as a violated constraint, concern the statement alone and reach the
    // caller unchanged.
    throw;
  } catch (const pqxx::failure& e) {
    // Not an error the server reported (those are sql_error): the link failed.
    healthy_ = false;
    throw DbUnavailable(e.what());
  }
}

bool PgConnection::lost() const { return !session_ || !session_->conn.is_open(); }

const std::string& PgConnection::statementName(std::string_view sql) {
  std::string key(sql);
  auto it = prepared_.find(key);
  if (it != prepared_.end()) return it->second;
  // Names follow the number of statements so far: q0, q1 and so on. The entry is added only after
  // prepare succeeds, so a failed text is prepared again next time.
  std::string name = "q" + std::to_string(prepared_.size());
  session_->conn.prepare(name, key);
  return prepared_.emplace(std::move(key), std::move(name)).first->second;
}

DbRows PgConnection::query(std::string_view sql, const DbParams& params) {
  return guarded([&] {
    // Sized up front so that the pointers taken from these strings stay valid until the statement
    // has run. A null parameter keeps its nullptr, which is sent as SQL NULL.
    std::vector<std::string> texts(params.size());
    std::vector<const char*> values(params.size(), nullptr);
    for (size_t i = 0; i < params.size(); ++i) {
      const DbValue& v = params[i];
      if (auto n = std::get_if<int64_t>(&v))
        texts[i] = std::to_string(*n);
      else if (auto d = std::get_if<double>(&v))
        texts[i] = std::to_string(*d);
      else if (auto s = std::get_if<std::string>(&v))
        texts[i] = *s;
      else
        continue;
      values[i] = texts[i].c_str();
    }
    const std::string& name = statementName(sql);
    const pqxx::result result = session_->work.exec_prepared(name, pqxx::prepare::make_dynamic_params(values));
    DbRows rows;
    rows.reserve(result.size());
    for (const auto& row : result) {
      std::vector<DbValue> cells;
      cells.reserve(row.size());
      for (const auto& field : row) {
        // Cells are stored as text whatever the column's type, and SQL NULL stays distinct from an
        // empty string.
        if (field.is_null())
          cells.emplace_back(std::monostate{});
        else
          cells.emplace_back(std::string(field.c_str(), field.size()));
      }
      rows.emplace_back(std::move(cells));
    }
    return rows;
  });
}

void PgConnection::script(std::string_view sql) {
  guarded([&] { session_->work.exec(std::string(sql)); });
}

void PgConnection::begin(bool) {
  guarded([&] { session_->work.exec("begin"); });
  // Set only after begin has succeeded, so a failed begin leaves nothing to roll back.
  inTransaction_ = true;
}

void PgConnection::commit() {
  // Cleared before the statement runs, so a rollback after a failed commit does nothing.
  inTransaction_ = false;
  guarded([&] { session_->work.exec("commit"); });
}

// Does nothing outside a transaction. On a lost connection it only clears the flag, since the
// server drops the open transaction when the session ends.
void PgConnection::rollback() {
  if (!inTransaction_) return;
  inTransaction_ = false;
  if (healthy_) guarded([&] { session_->work.exec("rollback"); });
}

}  // namespace qs
