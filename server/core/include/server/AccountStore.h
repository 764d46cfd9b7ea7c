#pragma once
// Accounts and the identities that sign in to them. An account is created on
// first sign-in with an empty coin wallet.
#include "server/DbConnection.h"

#include <optional>
#include <string>

namespace qs {

class AccountStore {
 public:
  // The account of (provider, subject); created when missing and `create` is
  // set, else ApiError 404. Runs inside the caller's write transaction.
  static int64_t signIn(DbConnection& db, const std::string& provider, const std::string& subject, bool create,
                        const std::optional<std::string>& displayName, std::optional<int64_t> avatar, int64_t nowMs);
  static std::string playerId(int64_t accountId) { return std::to_string(accountId); }
  // The account of a playerId string, or nullopt when it is not one.
  static std::optional<int64_t> parsePlayerId(std::string_view playerId);
};

}  // namespace qs
