#pragma once
// A transaction that rolls back unless committed. What was handed to
// onCommitted meanwhile runs after a commit and is dropped on a rollback.
#include "server/DbConnection.h"

namespace qs {

class DbTransaction {
 public:
  DbTransaction(DbConnection& db, bool write) : db_(db) {
    db_.begin(write);
    db_.transactionBegun();
  }
  ~DbTransaction() {
    if (open_) {
      db_.transactionEnded(false);
      try {
        db_.rollback();
      } catch (...) {
      }
    }
  }
  DbTransaction(const DbTransaction&) = delete;
  DbTransaction& operator=(const DbTransaction&) = delete;

  void commit() {
    open_ = false;
    try {
      db_.commit();
    } catch (...) {
      db_.transactionEnded(false);
      throw;
    }
    db_.transactionEnded(true);
  }

 private:
  DbConnection& db_;
  bool open_ = true;
};

}  // namespace qs
