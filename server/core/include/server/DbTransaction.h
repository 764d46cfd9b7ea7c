#pragma once
// A transaction that rolls back unless committed.
#include "server/DbConnection.h"

namespace qs {

class DbTransaction {
 public:
  DbTransaction(DbConnection& db, bool write) : db_(db) { db_.begin(write); }
  ~DbTransaction() {
    if (open_) {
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
    db_.commit();
  }

 private:
  DbConnection& db_;
  bool open_ = true;
};

}  // namespace qs
