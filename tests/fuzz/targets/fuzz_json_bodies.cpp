// Every request body reader of the server on any bytes: an ApiError with a
// client status (whose error body serialises), or a value that keeps the
// route's rules, never another exception or a crash.
//
// Input: the first byte picks the reader, the rest is the body.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>

#include "ReaderInput.h"
#include "server/protocol/ApiError.h"
#include "server/protocol/AuthBodies.h"
#include "server/protocol/JsonBody.h"
#include "server/protocol/UserDataRules.h"
#include "server/protocol/WalletRules.h"

namespace {

using json = nlohmann::json;

void CheckOperation(const qs::WalletOperation& op, qs::WalletDirection direction) {
  const qs::ReasonRule* rule = qs::findReasonRule(op.reason);
  if (!qs::validOpId(op.opId) || !rule || rule->direction != direction) std::abort();
  const int64_t amount = direction == qs::WalletDirection::Add ? op.delta : -op.delta;
  if (!rule->serverOnly && std::find(rule->amounts.begin(), rule->amounts.end(), amount) == rule->amounts.end())
    std::abort();
  if (json::parse(op.context, nullptr, false).is_discarded() || op.context.size() > 1024) std::abort();
}

void Read(uint8_t which, std::string_view body) {
  switch (which % 8) {
    case 0: return CheckOperation(qs::parseWalletOperation(qs::parseJsonObject(body), qs::WalletDirection::Add), qs::WalletDirection::Add);
    case 1:
      return CheckOperation(qs::parseWalletOperation(qs::parseJsonObject(body), qs::WalletDirection::Subtract),
                            qs::WalletDirection::Subtract);
    case 2: {
      const qs::ReconcileRequest r = qs::parseReconcile(qs::parseJsonObject(body));
      if (!qs::validOpId(r.opId) || r.localBalance < 0 || r.localBalance > 1'000'000'000) std::abort();
      return;
    }
    case 3: {
      const qs::SocialSignIn s = qs::parseSocialSignIn(qs::parseJsonObject(body));
      if (s.titleId.empty() || s.accessToken.empty() || s.accessToken.size() > 128) std::abort();
      return;
    }
    case 4: {
      const qs::DeviceSignIn d = qs::parseDeviceSignIn(qs::parseJsonObject(body));
      if (!qs::safeDeviceId(d.deviceId) || (d.name && d.name->size() > 32) || (d.avatar && (*d.avatar < -1 || *d.avatar > 1000)))
        std::abort();
      return;
    }
    case 5: {
      const qs::UserDataWrite w = qs::UserDataRules::parseWrite(qs::parseJsonObject(body));
      for (const auto& [key, value] : w.data) {
        // What is stored is a valid record again, and rewriting it changes nothing.
        const std::string stored = qs::UserDataRules::merge(key, std::nullopt, value);
        qs::UserDataRules::validate(key, stored);
        if (qs::UserDataRules::merge(key, stored, stored) != stored) std::abort();
      }
      return;
    }
    case 6:
    case 7: {
      const json fields = qs::parseTokenRequest(which % 8 == 6 ? "application/x-www-form-urlencoded" : "application/json", body);
      fields.dump();  // a form's fields are UTF-8, so the answer can quote them
      qs::parsePasswordGrant(fields);
      return;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return RunReader(data, size, Read); }
