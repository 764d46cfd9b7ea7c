#pragma once
// A player's user-data records ("Levels", "Stages", legacy "Level").
#include "server/DbConnection.h"

#include <nlohmann/json.hpp>

namespace qs {

class UserDataStore {
 public:
  // {"data":{key:{"value":…, "version":n}}}
  static nlohmann::json read(DbConnection& db, int64_t accountId);
  // Validates everything first (ApiError 422), then stores each record merged
  // with the stored one and removes the listed keys, in one transaction.
  // Returns {"dataVersion": highest record version}.
  static nlohmann::json write(DbConnection& db, int64_t accountId, const nlohmann::json& body, int64_t nowMs);
  // Stores values as given, unchecked and unmerged (test seeding only).
  static void writeRaw(DbConnection& db, int64_t accountId, const nlohmann::json& data, int64_t nowMs);
};

}  // namespace qs
