#include "online/BackendSeed.h"

#include <stdexcept>

namespace qtest {

// Prepares accounts, balances and user data for tests by calling the backend's own HTTP endpoints.
// Every call passes through expectOk, which turns any status but 200 into an exception naming the
// step and quoting the response, so a test stops at the seeding that failed. Social players are
// built in stages: a social account, an access token for it, then a backend session. The Player
// that results carries the ids the admin calls need.
nlohmann::json BackendSeed::expectOk(const HttpResult& r, const std::string& what) {
  if (r.status != 200) throw std::runtime_error(what + " failed: " + std::to_string(r.status) + " " + r.body);
  return r.json();
}

// Username and password are derived from the id, so id 7 logs in as user7 with the password pw.
// Returns the access token of that log-in, not the id.
std::string BackendSeed::socialUser(const std::string& id, const std::string& firstName) {
  expectOk(http_.post("/admin/social/users", {{"id", id},
                                              {"username", "user" + id},
                                              {"password", "pw"},
                                              {"first_name", firstName},
                                              {"name", firstName + " Example"}}),
           "seeding social user " + id);
  const auto token = expectOk(http_.post("/social/v1/oauth/token", {{"grant_type", "password"},
                                                                     {"username", "user" + id},
                                                                     {"password", "pw"},
                                                                     {"scope", "public_profile,user_friends"}}),
                              "social login of " + id);
  return token["access_token"].get<std::string>();
}

// The social account must come first, because the backend sign-in takes its access token. That
// token is kept in the Player beside the session.
Player BackendSeed::socialPlayer(const std::string& id, const std::string& firstName) {
  Player p;
  p.accessToken = socialUser(id, firstName);
  const auto s = expectOk(
      http_.post("/v1/auth/social", {{"titleId", kTitleId}, {"accessToken", p.accessToken}, {"createAccount", true}}),
      "backend sign-in of " + id);
  p.playerId = s["playerId"].get<std::string>();
  p.session = s["session"].get<std::string>();
  return p;
}

Player BackendSeed::devicePlayer(const std::string& deviceId) {
  const auto s = expectOk(http_.post("/v1/auth/device", {{"titleId", kTitleId}, {"deviceId", deviceId}}),
                          "device sign-in of " + deviceId);
  // Filled by position, so the order of Player's fields matters. The access token is empty because
  // a device sign-in has no social account.
  return Player{s["playerId"].get<std::string>(), s["session"].get<std::string>(), ""};
}

void BackendSeed::setBalance(const Player& p, int64_t balance) {
  expectOk(http_.post("/admin/wallet", {{"playerId", p.playerId}, {"balance", balance}}), "setting a balance");
}

nlohmann::json BackendSeed::ledger(const Player& p) {
  // The player id goes into the query string without escaping.
  return expectOk(http_.get("/admin/ledger?playerId=" + p.playerId), "reading the ledger");
}

void BackendSeed::seedUserData(const Player& p, const nlohmann::json& data) {
  expectOk(http_.post("/admin/userdata", {{"playerId", p.playerId}, {"data", data}}), "seeding user data");
}

}  // namespace qtest
