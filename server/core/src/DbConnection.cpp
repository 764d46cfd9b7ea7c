/*
 * Holds callbacks back until the outermost transaction ends, drops them if it rolled back, and
 * otherwise passes them to afterCommit, which reports whether the commit held.
 */
#include "server/DbConnection.h"

namespace qs {

void DbConnection::onCommitted(std::function<void()> fn) {
  if (transactions_ > 0) {
    committed_.push_back(std::move(fn));
    return;
  }
  afterCommit([fn = std::move(fn)](bool committed) {
    if (committed) fn();
  });
}

// The list is swapped out first, so a callback that registers another one does not change the list
// being walked. With the count at 0, onCommitted takes its afterCommit path.
void DbConnection::transactionEnded(bool committed) {
  if (--transactions_ > 0) return;
  std::vector<std::function<void()>> due;
  due.swap(committed_);
  if (!committed) return;
  for (auto& fn : due) onCommitted(std::move(fn));
}

}  // namespace qs
