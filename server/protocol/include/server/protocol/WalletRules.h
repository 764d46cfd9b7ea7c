#pragma once
// The typed coin operations the wallet accepts. A reason fixes the direction,
// the allowed amounts and how often it may be granted; a client can never send
// a bare amount. Pure rules, no storage: WalletService applies them.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace qs {

enum class WalletDirection { Add, Subtract };

// At most `maxCount` operations of a reason within any `windowMs` of server time.
struct ReasonWindow {
  int64_t windowMs;
  int maxCount;
};

struct ReasonRule {
  std::string_view reason;
  WalletDirection direction;
  std::vector<int64_t> amounts;  // the allowed amounts; a spend's are positive
  bool serverOnly;               // granted by the server itself (match payouts)
  std::vector<ReasonWindow> windows;
};

// The rule of a reason, or nullptr for an unknown one.
const ReasonRule* findReasonRule(std::string_view reason);

// A parsed wallet request: `delta` is signed (negative for a spend).
struct WalletOperation {
  std::string opId;
  std::string reason;
  int64_t delta = 0;
  std::string context = "{}";  // canonical JSON text of the request's context
};

// Parses and checks an add or subtract body {opId, amount, reason, context}.
// Throws ApiError 422 for a bad opId, an unknown reason, a reason of the other
// direction or an amount outside the reason's set; 403 for a server-only
// reason is left to the caller, which may still answer a replay of it.
WalletOperation parseWalletOperation(const nlohmann::json& body, WalletDirection direction);

// POST /v1/wallet/CN/reconcile {opId, localBalance}: the device's balance,
// 0..1e9. Throws ApiError 422 for a bad opId or balance.
struct ReconcileRequest {
  std::string opId;
  int64_t localBalance = 0;
};
ReconcileRequest parseReconcile(const nlohmann::json& body);

// opIds are 1..64 characters of [A-Za-z0-9:._-] (a UUID, or "matchId:actor").
bool validOpId(std::string_view opId);

}  // namespace qs
