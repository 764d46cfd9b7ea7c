/*
 * Keeps the coin operations the server has not settled yet and carries them across restarts as a
 * JSON list under one settings key. Add and Remove change only the list in memory, so the caller
 * has to follow them with Save. Operations keep their order of arrival and are told apart by the
 * opId that NewOpId makes.
 */
#include "services/BackendPendingOps.h"

#include <algorithm>
#include <cstdio>
#include <random>

#include "engine/Log.h"
#include "engine/SettingsStore.h"

nlohmann::json PendingCoinOp::ToJson() const {
  return {{"opId", opId}, {"op", spend ? "subtract" : "add"}, {"reason", reason}, {"amount", amount},
          {"context", context}};
}

bool PendingCoinOp::FromJson(const nlohmann::json& j, PendingCoinOp& out) {
  if (!j.is_object()) return false;
  auto str = [&](const char* k) { return j.contains(k) && j[k].is_string(); };
  if (!str("opId") || !str("op") || !str("reason") || !j.contains("amount") || !j["amount"].is_number_integer())
    return false;
  std::string op = j["op"];
  if (op != "add" && op != "subtract") return false;
  long long amount = j["amount"];
  // Checked as long long before narrowing to int: 1000000 passes, 1000001 does not. The amount is
  // positive for both kinds; the direction is in spend.
  if (amount <= 0 || amount > 1000000) return false;
  out.opId = j["opId"];
  out.spend = op == "subtract";
  out.reason = j["reason"];
  out.amount = int(amount);
  out.context = j.contains("context") && j["context"].is_object() ? j["context"] : nlohmann::json::object();
  // The fields of out are already overwritten by now, so on false the caller must discard it.
  return !out.opId.empty() && !out.reason.empty();
}

void BackendPendingOps::Load(const qe::SettingsStore& store) {
  ops_.clear();
  if (!store.HasKey(kKey)) return;
  nlohmann::json list = nlohmann::json::parse(store.GetString(kKey), nullptr, false);
  if (!list.is_array()) {
    qe::LogWarning(std::string(kKey) + " is not a JSON list; the waiting coin operations are dropped");
    return;
  }
  for (const auto& j : list) {
    PendingCoinOp op;
    // Entries beyond kMax are skipped too, with the same warning, so the earliest ones are kept.
    if (PendingCoinOp::FromJson(j, op) && ops_.size() < kMax) ops_.push_back(std::move(op));
    else qe::LogWarning(std::string(kKey) + ": a malformed entry is skipped");
  }
}

void BackendPendingOps::Save(qe::SettingsStore& store) const {
  if (ops_.empty()) {
    // Load reads a missing key as an empty queue.
    store.DeleteKey(kKey);
  } else {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& op : ops_) list.push_back(op.ToJson());
    store.SetString(kKey, list.dump());
  }
  store.Save();
}

bool BackendPendingOps::Add(PendingCoinOp op) {
  // A full queue refuses the new operation instead of pushing out an older one.
  if (ops_.size() >= kMax) return false;
  ops_.push_back(std::move(op));
  return true;
}

void BackendPendingOps::Remove(const std::string& opId) {
  ops_.erase(std::remove_if(ops_.begin(), ops_.end(), [&](const PendingCoinOp& o) { return o.opId == opId; }),
             ops_.end());
}

int BackendPendingOps::Sum() const {
  int sum = 0;
  for (const auto& op : ops_) sum += op.Delta();
  return sum;
}

std::string BackendPendingOps::NewOpId() {
  static std::mt19937_64 rng{std::random_device{}() ^ (uint64_t(std::random_device{}()) << 32)};
  uint64_t hi = rng(), lo = rng();
  // The third group of digits therefore starts with 4, and the line below makes the fourth start
  // with 8, 9, a or b.
  hi = (hi & 0xFFFFFFFFFFFF0FFFull) | 0x0000000000004000ull;  // version 4
  lo = (lo & 0x3FFFFFFFFFFFFFFFull) | 0x8000000000000000ull;  // RFC 4122 variant
  // 32 hex digits, four hyphens and the terminating zero.
  char buf[37];
  std::snprintf(buf, sizeof buf, "%08x-%04x-%04x-%04x-%012llx", unsigned(hi >> 32), unsigned((hi >> 16) & 0xFFFF),
                unsigned(hi & 0xFFFF), unsigned(lo >> 48), (unsigned long long)(lo & 0xFFFFFFFFFFFFull));
  return buf;
}
