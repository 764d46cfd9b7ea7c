#pragma once
// PostgreSQL engine through libpqxx. READ COMMITTED transactions: two coin
// operations on one account serialise on the wallet row's lock. Statements are
// prepared once per connection.
#include "server/DbConnection.h"

#include <memory>
#include <string>
#include <unordered_map>

namespace qs {

class PgConnection : public DbConnection {
 public:
  explicit PgConnection(const std::string& url);
  ~PgConnection() override;
  PgConnection(const PgConnection&) = delete;
  PgConnection& operator=(const PgConnection&) = delete;

  DbDialect dialect() const override { return DbDialect::Postgres; }
  DbRows query(std::string_view sql, const DbParams& params) override;
  void script(std::string_view sql) override;
  void begin(bool write) override;
  void commit() override;
  void rollback() override;
  bool healthy() const override { return healthy_; }

 private:
  template <class Fn>
  auto guarded(Fn&& fn) -> decltype(fn());
  const std::string& statementName(std::string_view sql);
  // The connection to the server is gone (it stopped or the socket broke).
  bool lost() const;

  struct Session;  // the libpqxx connection and its statement runner
  std::unique_ptr<Session> session_;
  std::unordered_map<std::string, std::string> prepared_;
  bool inTransaction_ = false;
  bool healthy_ = true;
};

}  // namespace qs
