#pragma once
// Coin operations the backend has not confirmed yet, oldest first, kept in the
// stored settings under "BackendPendingOps" so that coins earned offline, or
// while a request fails, survive a restart and are sent at the next chance.
// Each carries its own id: the backend applies an id once, so sending an
// operation again after a lost answer never pays twice.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace qe {
class SettingsStore;
}

struct PendingCoinOp {
  std::string opId;    // a UUID
  bool spend = false;  // subtract; else add
  std::string reason;  // "level", "wheel", "gift", "video", "hint", "solve", …
  int amount = 0;      // > 0
  nlohmann::json context = nlohmann::json::object();

  int Delta() const { return spend ? -amount : amount; }
  nlohmann::json ToJson() const;
  // False for anything malformed.
  static bool FromJson(const nlohmann::json& j, PendingCoinOp& out);
};

class BackendPendingOps {
 public:
  static constexpr const char* kKey = "BackendPendingOps";
  static constexpr size_t kMax = 200;

  // Reads the stored list; a missing key is an empty list, a broken value is
  // dropped with a warning (entries that are malformed are skipped).
  void Load(const qe::SettingsStore& store);
  // Writes the list (the key is removed when empty) and commits the store.
  void Save(qe::SettingsStore& store) const;

  // False (and nothing queued) when kMax operations already wait.
  bool Add(PendingCoinOp op);
  void Remove(const std::string& opId);
  void Clear() { ops_.clear(); }
  const PendingCoinOp* Front() const { return ops_.empty() ? nullptr : &ops_.front(); }
  bool empty() const { return ops_.empty(); }
  size_t size() const { return ops_.size(); }
  // The sum of the waiting operations' signed amounts.
  int Sum() const;

  // A random (version 4) UUID.
  static std::string NewOpId();

 private:
  std::vector<PendingCoinOp> ops_;
};
