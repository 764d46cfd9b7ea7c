#pragma once
// The coin wallet. Each operation is one transaction: the ledger row (keyed by
// the caller's opId, so a retry finds it), the balance change guarded by
// balance + delta >= 0 (and a CHECK behind it), then the outcome written back
// to the ledger row. Answers carry the balance and the wallet version, and are
// sent only after the commit.
#include "server/DbConnection.h"
#include "server/protocol/WalletRules.h"

#include <nlohmann/json.hpp>

namespace qs {

struct WalletState {
  int64_t balance = 0;
  int64_t version = 0;
};

class WalletService {
 public:
  static WalletState state(DbConnection& db, int64_t accountId);

  // {balance, walletVersion, applied}. A replayed opId answers as the first
  // time did; a reused opId with another delta or reason → 409; a server-only
  // reason from a client → 403 unless it is a replay; a reason used more often
  // than its windows allow → 422 reason_limit; a spend above the balance → 409
  // insufficient_funds with the balance, and nothing is written.
  static nlohmann::json apply(DbConnection& db, int64_t accountId, const WalletOperation& op, int64_t nowMs,
                              bool serverGrant);

  // The sign-in balance check: a local balance above the server's is accepted
  // as surplus only while the day's reconcile total stays within `dailyCap`;
  // otherwise nothing is added. {balance, accepted, walletVersion}.
  static nlohmann::json reconcile(DbConnection& db, int64_t accountId, const std::string& opId, int64_t localBalance,
                                  int64_t dailyCap, int64_t nowMs);
};

}  // namespace qs
