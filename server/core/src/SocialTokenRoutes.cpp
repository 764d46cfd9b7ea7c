/*
 * Serves the token endpoint, where a login code or a test user's password is exchanged for a
 * bearer token. The runner supplies a write connection; the body is parsed, the client checked,
 * and the grant type picks the path. Both paths end in SocialTokenStore::issue and the same form
 * of answer, and the refusals written here leave as ApiError.
 */
#include "server/DbTransaction.h"
#include "server/RequestRunner.h"
#include "server/Routes.h"
#include "server/SocialStore.h"
#include "server/SocialTokenStore.h"
#include "server/Tokens.h"
#include "server/protocol/AuthBodies.h"
#include "server/protocol/JsonBody.h"
#include "server/protocol/SocialBodies.h"

namespace qs {
namespace {

using nlohmann::json;

// expires_in is in seconds, as configured, while issue takes milliseconds: 3600 here goes with
// 3,600,000 there.
json tokenAnswer(const ServerContext& ctx, const std::string& token, const std::string& user,
                 const std::vector<std::string>& scopes) {
  return {{"access_token", token},
          {"token_type", "bearer"},
          {"user_id", user},
          {"expires_in", ctx.config.socialTokenTtlSeconds},
          {"granted_scopes", scopes}};
}

// The code from the consent page, with the verifier of the challenge that
// asked for it and the same redirect address; each code works once.
HttpResponse codeGrant(ServerContext& ctx, DbConnection& db, const json& body) {
  const auto [code, verifier, redirect] = parseCodeGrant(body, ctx.config.socialAppId);
  const int64_t now = ctx.clock.nowMs();
  // Spending the code and issuing the token share one transaction, so a failure in issue does not
  // use up the code.
  DbTransaction tx(db, true);
  const auto grant = SocialStore::redeemCode(db, code, now);
  // The test for an empty grant has to come first, since the others read through it.
  if (!grant || grant->clientId != ctx.config.socialAppId || grant->redirectUri != redirect ||
      !Tokens::sameSecret(Tokens::pkceChallenge(verifier), grant->codeChallenge)) {
    // Throwing without this commit would lose the used mark, and the same code could be tried
    // again with another verifier.
    tx.commit();  // a tried code stays used
    throw ApiError(400, "invalid_grant", "the code is unknown, used, expired or not yours");
  }
  const std::string token =
      SocialTokenStore::issue(db, grant->userId, grant->scopes, now, ctx.config.socialTokenTtlSeconds * 1000);
  tx.commit();
  return HttpResponse::ok(tokenAnswer(ctx, token, grant->userId, grant->scopes));
}

}  // namespace

// POST /social/v1/oauth/token: the authorization-code grant of the game's
// login, and the password grant (seeded test users) with --test-endpoints only.
void SocialTokenRoutes::add(ServerContext& ctx, RequestRunner& runner) {
  // The inner handler shares ownership of req and so keeps it alive; ctx and runner are held by
  // reference and must outlive the route.
  ctx.routes.add("POST", "/social/v1/oauth/token", [&ctx, &runner](std::shared_ptr<HttpRequest> req, Reply reply) {
    runner.run(DbPool::Kind::Write, std::move(reply), [&ctx, req](DbConnection& db) {
      const json body = parseTokenRequest(req->header("content-type").value_or(""), req->body);
      // client_id may be absent at this point; only a differing one is refused.
      if (auto client = optionalString(body, "client_id", 64); client && *client != ctx.config.socialAppId)
        throw ApiError(401, "invalid_client", "unknown client_id");
      const PasswordGrant g = parsePasswordGrant(body);
      if (g.grantType == "authorization_code") return codeGrant(ctx, db, body);
      // Without testEndpoints the password grant is refused exactly like an unknown type.
      if (g.grantType != "password" || !ctx.options.testEndpoints)
        throw ApiError(400, "unsupported_grant_type", "this grant type is not served here");
      const std::string& username = g.username;
      const std::string& password = g.password;
      const std::vector<std::string> scopes = SocialTokenStore::splitScopes(g.scope);
      const DbRows user = db.query("select id, password_hash from social_user where username = $1", {username});
      if (user.empty() || !Tokens::verifyPassword(user.front().str(1), password))
        throw ApiError(401, "invalid_grant", "wrong username or password");
      const int64_t ttlMs = ctx.config.socialTokenTtlSeconds * 1000;
      const std::string token = SocialTokenStore::issue(db, user.front().str(0), scopes, ctx.clock.nowMs(), ttlMs);
      return HttpResponse::ok(tokenAnswer(ctx, token, user.front().str(0), scopes));
    });
  });
}

}  // namespace qs
