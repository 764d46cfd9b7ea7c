// Every player route refuses a request that does not carry a live session of
// the right account, and such a request changes nothing.
#include "BackendTest.h"

namespace {

using nlohmann::json;

class AuthorizationTest : public BackendTest {};
QUIBBLY_ON_EVERY_ENGINE(AuthorizationTest);

// One request to try. A null body stands for a request without one.
struct Route {
  const char* method;
  const char* path;
  json body;
};

// Built once, on the first call. Two tests walk this list, so a new player route is covered by
// them only when it is added here. The bodies are well formed, so that a refusal comes from the
// session and not from the fields.
const std::vector<Route>& playerRoutes() {
  static const std::vector<Route> routes = {
      {"GET", "/v1/userdata", nullptr},
      {"POST", "/v1/userdata", {{"data", {{"Level", "30"}}}}},
      {"GET", "/v1/inventory", nullptr},
      {"POST", "/v1/wallet/CN/add", {{"opId", "x1"}, {"amount", 5}, {"reason", "level"}}},
      {"POST", "/v1/wallet/CN/subtract", {{"opId", "x2"}, {"amount", 10}, {"reason", "hint"}}},
      {"POST", "/v1/wallet/CN/reconcile", {{"opId", "x3"}, {"localBalance", 90}}},
  };
  return routes;
}

TEST_P(AuthorizationTest, RoutesRefuseRequestsWithoutALiveSessionAndChangeNothing) {
  auto s = seed();
  const auto victim = s.socialPlayer("42");
  s.setBalance(victim, 40);
  // Sessions that must not work: a guest's, a revoked one, one that expires.
  const auto guest = s.devicePlayer("guest-device-1");
  // Signs in to the victim's account a second time and logs out only this session, so the revoked
  // credential belongs to the right account.
  const auto revoked = s.socialPlayer("42");
  ASSERT_EQ(http().post("/v1/auth/logout", json::object(), revoked.session).status, 200);

  // Has the shape of a real token, so it passes the format check and fails only at the lookup.
  const std::string unknown(43, 'A');
  struct Credential {
    const char* name;
    std::optional<std::string> header;  // nullopt: no Authorization header
    int status;
    const char* code;
  };
  // Each entry is wrong in one way, so its code shows which check refused it. The Basic entry
  // carries the victim's own session, leaving only the scheme at fault. The token with a quote has
  // 43 characters like the unknown one, so the character and not the length makes it malformed.
  // The guest's session is live but of the wrong kind, hence 403 where the others get 401.
  const std::vector<Credential> credentials = {
      {"no token", std::nullopt, 401, "missing_token"},
      {"empty bearer", std::string("Bearer "), 401, "malformed_token"},
      {"other scheme", "Basic " + victim.session, 401, "malformed_token"},
      {"short token", "Bearer abc", 401, "malformed_token"},
      {"token with quotes", "Bearer " + std::string(42, 'a') + "'", 401, "malformed_token"},
      {"unknown token", "Bearer " + unknown, 401, "invalid_token"},
      {"revoked token", "Bearer " + revoked.session, 401, "revoked_token"},
      {"guest session", "Bearer " + guest.session, 403, "wrong_session_kind"},
      {"social access token", "Bearer " + victim.accessToken, 401, "invalid_token"},
  };
  // Taken before the 54 requests (6 routes with 9 credentials each) and compared after them, so
  // one write that slipped through would show.
  const auto ledgerBefore = s.ledger(victim);
  const auto dataBefore = http().get("/admin/userdata?playerId=" + victim.playerId).json();
  for (const Route& route : playerRoutes()) {
    for (const Credential& c : credentials) {
      SCOPED_TRACE(std::string(route.method) + " " + route.path + " with " + c.name);
      qtest::Headers headers;
      if (c.header) headers.emplace_back("Authorization", *c.header);
      // dump() on a null body would send the text "null", so an empty string is passed instead.
      const auto r = http().request(route.method, route.path, route.body.is_null() ? "" : route.body.dump(), headers);
      EXPECT_EQ(r.status, c.status) << r.body;
      EXPECT_EQ(r.errorCode(), c.code);
    }
  }
  EXPECT_EQ(s.ledger(victim), ledgerBefore);
  EXPECT_EQ(http().get("/admin/userdata?playerId=" + victim.playerId).json(), dataBefore);
}

TEST_P(AuthorizationTest, ExpiredSessionsAreRefusedAndSigningInAgainWorks) {
  auto s = seed();
  const auto p = s.socialPlayer("42");
  ASSERT_EQ(http().get("/v1/inventory", p.session).status, 200);
  // Two hours in milliseconds, 7200000, which must exceed a session's life. Moving the server's
  // clock spares the test the wait.
  advanceClock(2 * 3600 * 1000);
  for (const Route& route : playerRoutes()) {
    SCOPED_TRACE(std::string(route.method) + " " + route.path);
    const auto r = http().request(route.method, route.path, route.body.is_null() ? "" : route.body.dump(),
                                  {{"Authorization", "Bearer " + p.session}});
    EXPECT_EQ(r.status, 401);
    EXPECT_EQ(r.errorCode(), "expired_token");
  }
  // The account began with no ledger rows, so even one wallet operation let through would show
  // here.
  EXPECT_EQ(s.ledger(p)["ledger"].size(), 0u);
  // The same social user must get the same account back, under a new session.
  const auto again = s.socialPlayer("42");
  EXPECT_EQ(again.playerId, p.playerId);
  EXPECT_EQ(http().get("/v1/inventory", again.session).status, 200);
}

TEST_P(AuthorizationTest, AnAccountReachesOnlyItsOwnData) {
  auto s = seed();
  const auto ann = s.socialPlayer("42", "Ann");
  const auto bob = s.socialPlayer("43", "Bob");
  s.setBalance(bob, 70);
  s.seedUserData(bob, {{"Level", "12"}});

  // The playerId is compared with the session's account rather than ignored: Bob's id gives 403,
  // while Ann's own is accepted below.
  const auto cross = http().get("/v1/userdata?playerId=" + bob.playerId, ann.session);
  EXPECT_EQ(cross.status, 403);
  EXPECT_EQ(cross.errorCode(), "not_your_data");
  EXPECT_EQ(http().get("/v1/userdata?playerId=" + ann.playerId, ann.session).status, 200);
  // An account id in a body is refused rather than ignored.
  EXPECT_EQ(http().post("/v1/userdata", {{"playerId", bob.playerId}, {"data", {{"Level", "50"}}}}, ann.session).status,
            422);
  // Ann's operations land in Ann's wallet, whatever the opIds.
  ASSERT_EQ(add(ann, "shared-op", 5, "level").status, 200);
  // An opId counts per account. If it were shared between accounts, Bob's add would pass for a
  // repeat of Ann's and leave him at 70 instead of 70 + 5 = 75.
  ASSERT_EQ(add(bob, "shared-op", 5, "level").status, 200);
  EXPECT_EQ(balance(ann), 5);
  EXPECT_EQ(balance(bob), 75);
  // Still the seeded value, so the refused post that named Bob did not write its "50".
  EXPECT_EQ(http().get("/admin/userdata?playerId=" + bob.playerId).json()["data"]["Level"]["value"], "12");
}

TEST_P(AuthorizationTest, SignInChecksTheTitleAndTheSocialToken) {
  auto s = seed();
  // Creates only the social user, not a game account, which the last case below depends on.
  const std::string access = s.socialUser("42");
  struct Case {
    const char* name;
    json body;
    int status;
    const char* code;
  };
  // The order matters: the earlier cases ask for an account to be created, two of them with a
  // valid access token. The last one still expects no_account, so it also shows that a refused
  // sign-in creates nothing. A made-up token and a malformed one get the same code.
  const std::vector<Case> cases = {
      {"other title", {{"titleId", "other"}, {"accessToken", access}, {"createAccount", true}}, 403, "unknown_title"},
      {"no title", {{"accessToken", access}, {"createAccount", true}}, 422, "bad_field"},
      {"made-up token", {{"titleId", "quibbly-local"}, {"accessToken", std::string(43, 'b')}, {"createAccount", true}},
       401, "invalid_social_token"},
      {"malformed token", {{"titleId", "quibbly-local"}, {"accessToken", "' or 1=1 --"}, {"createAccount", true}}, 401,
       "invalid_social_token"},
      {"no account yet", {{"titleId", "quibbly-local"}, {"accessToken", access}, {"createAccount", false}}, 404,
       "no_account"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto r = http().post("/v1/auth/social", c.body);
    EXPECT_EQ(r.status, c.status) << r.body;
    EXPECT_EQ(r.errorCode(), c.code);
  }
  const auto wrongPassword =
      http().post("/social/v1/oauth/token", {{"grant_type", "password"}, {"username", "user42"}, {"password", "no"}});
  EXPECT_EQ(wrongPassword.status, 401);
  // A device id that is too short is a field error, 422, and not a failed sign-in.
  EXPECT_EQ(http().post("/v1/auth/device", {{"titleId", "quibbly-local"}, {"deviceId", "short"}}).status, 422);
}

}  // namespace
