#pragma once
// Seeding a running server through its test endpoints: social users, their
// access tokens, backend sign-ins, balances and records.
#include "online/TestHttp.h"

#include <string>

namespace qtest {

struct Player {
  std::string playerId;
  std::string session;      // backend session token
  std::string accessToken;  // social-network token
};

class BackendSeed {
 public:
  explicit BackendSeed(TestHttp http) : http_(http) {}

  // A social user (id, username = "user<id>", password "pw") and its token.
  std::string socialUser(const std::string& id, const std::string& firstName = "Ann");
  // The user's social token exchanged for a backend session (account created).
  Player socialPlayer(const std::string& id, const std::string& firstName = "Ann");
  Player devicePlayer(const std::string& deviceId);
  void setBalance(const Player& p, int64_t balance);
  nlohmann::json ledger(const Player& p);
  void seedUserData(const Player& p, const nlohmann::json& data);

  static constexpr const char* kTitleId = "quibbly-local";

 private:
  static nlohmann::json expectOk(const HttpResult& r, const std::string& what);
  TestHttp http_;
};

}  // namespace qtest
