/*
 * Turns wallet request bodies into checked values, or throws ApiError with the reason.
 * parseWalletOperation settles the opId, then finds the rule for the reason, and only then judges
 * the amount, because the rule says which amounts are allowed. The sign of the resulting delta
 * comes from the direction the caller passes, not from the body. parseReconcile reads the other
 * kind of request, an operation id with the device's own balance. The time windows in the rule
 * table are plain data that the parsers here do not apply.
 */
#include "server/protocol/WalletRules.h"

#include "server/protocol/ApiError.h"

#include <algorithm>
#include <array>

namespace qs {
namespace {

// Windows are in milliseconds, so 12 * kHour is 43,200,000.
constexpr int64_t kSecond = 1000;
constexpr int64_t kMinute = 60 * kSecond;
constexpr int64_t kHour = 60 * kMinute;

// Level coins come at most every 3 s on average; 20 in a minute lets a queue
// of offline earnings replay at sign-in. Wheel: 2 free spins per 391 min plus
// video spins, which happen on the device and cannot be checked here, so the
// video cap bounds them. Video coins: 20 per hour. Gift: one per 12 h. The
// share-for-coins offer: 20 once per two days, as its timer offers it.
const std::array<ReasonRule, 9> kRules = {{
    {"level", WalletDirection::Add, {1, 3, 5}, false, {{kMinute, 20}, {kHour, 1200}}},
    {"wheel", WalletDirection::Add, {0, 2, 3, 5, 8, 10, 15, 20, 25, 30, 50}, false, {{kHour, 22}}},
    {"gift", WalletDirection::Add, {10, 15, 20, 25}, false, {{12 * kHour, 1}}},
    {"video", WalletDirection::Add, {10}, false, {{kHour, 20}}},
    {"share", WalletDirection::Add, {20}, false, {{48 * kHour, 1}}},
    {"match", WalletDirection::Add, {}, true, {}},
    {"reconcile", WalletDirection::Add, {}, true, {}},
    {"hint", WalletDirection::Subtract, {10}, false, {}},
    {"solve", WalletDirection::Subtract, {99}, false, {}},
}};

constexpr size_t kMaxContextBytes = 1024;

}  // namespace

// The pointer leads into the constant table, so it stays valid and must not be freed. The match is
// exact and case-sensitive.
const ReasonRule* findReasonRule(std::string_view reason) {
  for (const ReasonRule& rule : kRules)
    if (rule.reason == reason) return &rule;
  return nullptr;
}

bool validOpId(std::string_view opId) {
  if (opId.empty() || opId.size() > 64) return false;
  // Plain ASCII ranges keep the result independent of the locale; bytes of accented letters fail.
  return std::all_of(opId.begin(), opId.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ':' || c == '.' ||
           c == '_' || c == '-';
  });
}

WalletOperation parseWalletOperation(const nlohmann::json& body, WalletDirection direction) {
  if (!body.is_object()) throw ApiError(400, "bad_request", "the body must be a JSON object");
  WalletOperation op;
  auto opId = body.find("opId");
  // The tests run left to right: a missing opId must not be dereferenced, and get_ref throws on a
  // value that is not a string.
  if (opId == body.end() || !opId->is_string() || !validOpId(opId->get_ref<const std::string&>()))
    throw ApiError(422, "bad_op_id", "opId must be 1..64 characters of A-Z a-z 0-9 : . _ -");
  op.opId = opId->get<std::string>();

  auto reason = body.find("reason");
  if (reason == body.end() || !reason->is_string()) throw ApiError(422, "bad_reason", "reason is missing");
  op.reason = reason->get<std::string>();
  const ReasonRule* rule = findReasonRule(op.reason);
  // A known reason used the wrong way gets the same answer as an unknown one: "hint" is refused
  // when the direction is Add.
  if (rule == nullptr || rule->direction != direction)
    throw ApiError(422, "bad_reason", "unknown reason for this operation");

  auto amount = body.find("amount");
  if (amount == body.end() || !amount->is_number_integer())
    throw ApiError(422, "bad_amount", "amount must be an integer");
  const int64_t value = amount->get<int64_t>();
  // A serverOnly rule has an empty amounts list, in which no value could be found, so the list
  // binds the other reasons only. For "level", 3 passes and 4 is refused.
  if (!rule->serverOnly && std::find(rule->amounts.begin(), rule->amounts.end(), value) == rule->amounts.end())
    throw ApiError(422, "bad_amount", "amount is not allowed for reason " + op.reason);
  // A "hint" of 10 becomes a delta of -10.
  op.delta = direction == WalletDirection::Add ? value : -value;

  auto context = body.find("context");
  // A null context counts as absent.
  if (context != body.end() && !context->is_null()) {
    if (!context->is_object()) throw ApiError(422, "bad_context", "context must be an object");
    // The cap applies to the compact text that is kept, so spaces in the request don't count.
    op.context = context->dump();
    if (op.context.size() > kMaxContextBytes) throw ApiError(422, "bad_context", "context is larger than 1 KB");
  }
  return op;
}

ReconcileRequest parseReconcile(const nlohmann::json& body) {
  if (!body.is_object()) throw ApiError(400, "bad_request", "the body must be a JSON object");
  ReconcileRequest r;
  auto opId = body.find("opId");
  if (opId == body.end() || !opId->is_string() || !validOpId(opId->get_ref<const std::string&>()))
    throw ApiError(422, "bad_op_id", "opId must be 1..64 characters of A-Z a-z 0-9 : . _ -");
  r.opId = opId->get<std::string>();
  auto local = body.find("localBalance");
  constexpr int64_t kMaxLocal = 1'000'000'000;
  // Unsigned is asked first because is_number_integer is also true for unsigned values, and one
  // above the int64_t range would turn negative if read as signed.
  const bool inRange = local != body.end() && (local->is_number_unsigned()  ? local->get<uint64_t>() <= uint64_t(kMaxLocal)
                                               : local->is_number_integer() ? local->get<int64_t>() >= 0 &&
                                                                                  local->get<int64_t>() <= kMaxLocal
                                                                            : false);
  if (!inRange)
    throw ApiError(422, "bad_amount", "localBalance must be an integer in 0..1000000000");
  r.localBalance = local->get<int64_t>();
  return r;
}

}  // namespace qs
