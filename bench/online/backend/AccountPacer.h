#pragma once
// Picks the account of each load operation so that the run stays inside the
// server's per-account rules instead of being refused by them: accounts are
// taken in turn (so each one's requests are spread evenly in time, far under
// the per-account request rate), and a level grant goes to an account only
// while that account had fewer than `levelsPerMinute` grants in the last
// minute of scheduled time. Pick `levelsPerMinute` under the server's window
// (20 a minute) so an operation served late still lands inside it.
#include <cstdint>
#include <vector>

class AccountPacer {
 public:
  AccountPacer(int accounts, int levelsPerMinute);

  struct Pick {
    int account;
    bool spend;
  };
  // The account of an operation due at `dueMs` (a steady clock; calls in
  // order of it). A wanted grant that no account in the next few could take
  // becomes a spend, counted in levelsMadeSpends().
  Pick Next(int64_t dueMs, bool wantSpend);

  int64_t levelsMadeSpends() const { return levelsMadeSpends_; }

 private:
  bool HasRoom(int account, int64_t dueMs) const;

  int accounts_;
  int budget_;
  int64_t cursor_ = 0;
  // The last `budget_` grant times of each account, a ring each.
  std::vector<int64_t> grants_;
  std::vector<int> head_;
  int64_t levelsMadeSpends_ = 0;
};
