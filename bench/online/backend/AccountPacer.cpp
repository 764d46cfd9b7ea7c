/*
 * Hands out accounts round robin with one shared cursor and keeps a ring of recent grant times per
 * account. Only grants enter a ring; spends just move the cursor.
 */
#include "AccountPacer.h"

#include <cstddef>
#include <limits>

namespace {
constexpr int64_t kWindowMs = 60 * 1000;
// How many accounts further a grant looks before it becomes a spend.
constexpr int kLookAhead = 64;
}  // namespace

// Both arguments must be above zero, since Next divides by them. The minimum value marks a ring
// slot not used yet.
AccountPacer::AccountPacer(int accounts, int levelsPerMinute)
    : accounts_(accounts),
      budget_(levelsPerMinute),
      grants_(std::size_t(accounts) * std::size_t(levelsPerMinute), std::numeric_limits<int64_t>::min()),
      head_(std::size_t(accounts), 0) {}

// head_ points at the oldest entry, which is also the next one overwritten. A grant at 0 blocks
// its slot until 60000 exactly.
bool AccountPacer::HasRoom(int account, int64_t dueMs) const {
  // The oldest of the last `budget_` grants left the window.
  const int64_t oldest = grants_[std::size_t(account) * std::size_t(budget_) + std::size_t(head_[std::size_t(account)])];
  return oldest == std::numeric_limits<int64_t>::min() || oldest <= dueMs - kWindowMs;
}

AccountPacer::Pick AccountPacer::Next(int64_t dueMs, bool wantSpend) {
  if (wantSpend) return {int(cursor_++ % accounts_), true};
  for (int tries = 0; tries < kLookAhead && tries < accounts_; ++tries) {
    const int account = int(cursor_++ % accounts_);
    // A full account is passed over and waits for the cursor to come round again.
    if (!HasRoom(account, dueMs)) continue;
    int& head = head_[std::size_t(account)];
    grants_[std::size_t(account) * std::size_t(budget_) + std::size_t(head)] = dueMs;
    head = (head + 1) % budget_;
    return {account, false};
  }
  ++levelsMadeSpends_;
  return {int(cursor_++ % accounts_), true};
}
