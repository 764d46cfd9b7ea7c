/*
 * Changes coin balances and keeps a ledger row for each operation, keyed by account and opId. Each
 * change runs in one transaction: look for an earlier row with the opId, check the rules, insert
 * the row, update the wallet, then write the outcome into the row. A repeated opId is answered
 * from that row without touching the wallet, so a client may resend a request whose answer it
 * lost.
 */
#include "server/WalletService.h"

#include "server/DbTransaction.h"
#include "server/protocol/ApiError.h"

namespace qs {
namespace {

constexpr int64_t kDayMs = 24LL * 3600 * 1000;

// What a replay needs: delta and reason to recognise the operation, the other two to repeat its
// answer.
struct LedgerEntry {
  int64_t delta;
  std::string reason;
  int64_t balanceAfter;
  int64_t walletVersion;
};

std::optional<LedgerEntry> findEntry(DbConnection& db, int64_t accountId, const std::string& opId) {
  const DbRows rows = db.query(
      "select delta, reason, balance_after, wallet_version from wallet_ledger where account_id = $1 and op_id = $2",
      {accountId, opId});
  if (rows.empty()) return std::nullopt;
  const DbRow& r = rows.front();
  return LedgerEntry{r.i64(0), r.str(1), r.i64(2), r.i64(3)};
}

// Leaves the balance and wallet version for recordOutcome(), as they are not known until the
// wallet has changed.
void insertEntry(DbConnection& db, int64_t accountId, const std::string& opId, int64_t delta,
                 const std::string& reason, const std::string& context, int64_t nowMs) {
  const DbRows inserted = db.query(
      "insert into wallet_ledger (account_id, op_id, currency, delta, reason, context, created_at) "
      "values ($1, $2, 'CN', $3, $4, $5, $6) on conflict (account_id, op_id) do nothing returning 1",
      {accountId, opId, delta, reason, context, nowMs});
  // The same opId committed meanwhile (PostgreSQL waits for it): run again,
  // which answers it as a replay.
  if (inserted.empty()) throw DbRetry("opId raced");
}

// Check and update are one statement, so no other change can slip in between. With balance 10 and
// delta -15 no row matches and the result is {-1, -1}; a missing wallet row gives the same. A
// successful change cannot return a negative balance, so -1 is unambiguous.
WalletState change(DbConnection& db, int64_t accountId, int64_t delta) {
  const DbRows rows = db.query(
      "update wallet set balance = balance + $2, version = version + 1 "
      "where account_id = $1 and currency = 'CN' and balance + $2 >= 0 returning balance, version",
      {accountId, delta});
  if (rows.empty()) return {-1, -1};
  return {rows.front().i64(0), rows.front().i64(1)};
}

// Must run before the commit, or a replay would find a row without its answer.
void recordOutcome(DbConnection& db, int64_t accountId, const std::string& opId, const WalletState& s) {
  db.query("update wallet_ledger set balance_after = $3, wallet_version = $4 where account_id = $1 and op_id = $2",
           {accountId, opId, s.balance, s.version});
}

// Counts ledger rows with this reason in each window. A row exactly windowMs old no longer counts.
// With maxCount 3 the third grant passes and the fourth is refused, so call this before inserting
// the new row.
void checkWindows(DbConnection& db, int64_t accountId, const ReasonRule& rule, int64_t nowMs) {
  for (const ReasonWindow& w : rule.windows) {
    const int64_t used = db.query(
                              "select count(*) from wallet_ledger where account_id = $1 and reason = $2 "
                              "and created_at > $3",
                              {accountId, std::string(rule.reason), nowMs - w.windowMs})
                             .front()
                             .i64(0);
    if (used >= w.maxCount)
      throw ApiError(422, "reason_limit", "too many '" + std::string(rule.reason) + "' grants for now");
  }
}

}  // namespace

WalletState WalletService::state(DbConnection& db, int64_t accountId) {
  const DbRows rows =
      db.query("select balance, version from wallet where account_id = $1 and currency = 'CN'", {accountId});
  // An account without a wallet row gets a default WalletState, not an error.
  if (rows.empty()) return {};
  return {rows.front().i64(0), rows.front().i64(1)};
}

nlohmann::json WalletService::apply(DbConnection& db, int64_t accountId, const WalletOperation& op, int64_t nowMs,
                                    bool serverGrant) {
  DbTransaction tx(db, true);
  // Comes before the rule checks, so a replay still succeeds when its reason has since reached its
  // limit. It returns the balance of that time, not the current one.
  if (auto first = findEntry(db, accountId, op.opId)) {
    // The same opId with another amount or reason is a new operation under an old name, so it is
    // refused.
    if (first->delta != op.delta || first->reason != op.reason)
      throw ApiError(409, "op_id_reused", "this opId was used for another operation");
    tx.commit();
    return {{"balance", first->balanceAfter}, {"walletVersion", first->walletVersion}, {"applied", true},
            {"replayed", true}};
  }
  const ReasonRule* rule = findReasonRule(op.reason);
  if (rule == nullptr) throw ApiError(422, "bad_reason", "unknown reason");
  if (rule->serverOnly && !serverGrant)
    throw ApiError(403, "server_only", "the server grants '" + op.reason + "' coins itself");
  if (!serverGrant) checkWindows(db, accountId, *rule, nowMs);

  // Inserted before the wallet changes, so a raced opId is caught while the balance is still
  // untouched.
  insertEntry(db, accountId, op.opId, op.delta, op.reason, op.context, nowMs);
  const WalletState after = change(db, accountId, op.delta);
  // The throw leaves before the commit, so the ledger row is not kept and the same opId can be
  // tried again later. The error carries the current balance for the client to show.
  if (after.balance < 0) {
    const WalletState now = state(db, accountId);
    throw ApiError(409, "insufficient_funds", "the balance is too low",
                   {{"balance", now.balance}, {"walletVersion", now.version}});
  }
  recordOutcome(db, accountId, op.opId, after);
  tx.commit();
  return {{"balance", after.balance}, {"walletVersion", after.version}, {"applied", true}};
}

nlohmann::json WalletService::reconcile(DbConnection& db, int64_t accountId, const std::string& opId,
                                        int64_t localBalance, int64_t dailyCap, int64_t nowMs) {
  DbTransaction tx(db, true);
  if (auto first = findEntry(db, accountId, opId)) {
    // localBalance is not compared on a replay: the first answer stands even if the client now
    // reports another balance.
    if (first->reason != "reconcile") throw ApiError(409, "op_id_reused", "this opId was used for another operation");
    tx.commit();
    return {{"balance", first->balanceAfter}, {"accepted", first->delta}, {"walletVersion", first->walletVersion},
            {"replayed", true}};
  }
  const WalletState before = state(db, accountId);
  const int64_t surplus = localBalance - before.balance;
  int64_t accepted = 0;
  // A local balance at or below the server's accepts nothing and takes nothing away. A cap of 0
  // turns acceptance off.
  if (surplus > 0 && dailyCap > 0) {
    const int64_t used = db.query(
                              "select coalesce(sum(delta), 0) from wallet_ledger where account_id = $1 "
                              "and reason = 'reconcile' and created_at > $2",
                              {accountId, nowMs - kDayMs})
                             .front()
                             .i64(0);
    // All or nothing: with a cap of 100 and 70 used in the last 24 hours, a surplus of 30 is
    // accepted in full, but one of 40 gives 0, not 30.
    if (used + surplus <= dailyCap) accepted = surplus;
  }
  const nlohmann::json context = {{"localBalance", localBalance}, {"serverBalance", before.balance}};
  // Recorded even when nothing is accepted, so a resend gets the same answer; the context keeps
  // both balances for later inspection.
  insertEntry(db, accountId, opId, accepted, "reconcile", context.dump(), nowMs);
  WalletState after = before;
  // Skipped for 0, so the wallet version moves only when the balance does.
  if (accepted > 0) after = change(db, accountId, accepted);
  recordOutcome(db, accountId, opId, after);
  tx.commit();
  return {{"balance", after.balance}, {"accepted", accepted}, {"walletVersion", after.version}};
}

}  // namespace qs
