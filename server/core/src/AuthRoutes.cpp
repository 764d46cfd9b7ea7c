/*
 * Signs players in with a social token or a device id, and ends sessions again. Both sign-ins run
 * as write jobs: parse the body, check the title, then find or create the account and issue a
 * session within one transaction. The answer is built after the commit, so a client does not
 * receive a token whose session was not stored. Logout takes the other path through the runner,
 * which authenticates the caller first and passes the handler its token hash.
 */
#include "server/AccountStore.h"
#include "server/DbTransaction.h"
#include "server/RequestRunner.h"
#include "server/Routes.h"
#include "server/SessionStore.h"
#include "server/SocialTokenStore.h"
#include "server/protocol/AuthBodies.h"
#include "server/protocol/JsonBody.h"


namespace qs {
namespace {

using nlohmann::json;

// Runs before the transaction is opened, so a request for another title touches no tables.
void checkTitle(const ServerContext& ctx, const std::string& titleId) {
  if (titleId != ctx.config.titleId) throw ApiError(403, "unknown_title", "this server does not serve that title");
}

// The lifetime is told to the client in seconds, while SessionStore::issue gets the same setting
// times 1000 to match the millisecond clock: 3600 seconds go in as 3600000.
json sessionAnswer(const ServerContext& ctx, int64_t accountId, const std::string& token) {
  return {{"playerId", AccountStore::playerId(accountId)},
          {"session", token},
          {"expiresIn", ctx.config.sessionTtlSeconds}};
}

// POST /v1/auth/social {titleId, accessToken, createAccount} → {playerId, session, expiresIn}
void social(ServerContext& ctx, RequestRunner& runner, std::shared_ptr<HttpRequest> req, Reply reply) {
  // The job shares ownership of the request, because it may run after the route callback has
  // returned.
  runner.run(DbPool::Kind::Write, std::move(reply), [&ctx, req](DbConnection& db) {
    const SocialSignIn in = parseSocialSignIn(parseJsonObject(req->body));
    checkTitle(ctx, in.titleId);
    const int64_t now = ctx.clock.nowMs();
    DbTransaction tx(db, true);
    // The account is looked up by the user id of the checked grant. The body supplies the token
    // but no user id of its own.
    const SocialGrant grant = SocialTokenStore::check(db, in.accessToken, now);
    const DbRows user = db.query("select first_name from social_user where id = $1", {grant.userId});
    // The name stays unset if there is no social_user row, which keeps "no name known" apart from
    // an empty name.
    std::optional<std::string> name;
    if (!user.empty()) name = user.front().str(0);
    const int64_t account = AccountStore::signIn(db, "social", grant.userId, in.createAccount, name, std::nullopt, now);
    const std::string token = SessionStore::issue(db, account, "social", now, ctx.config.sessionTtlSeconds * 1000);
    tx.commit();
    return HttpResponse::ok(sessionAnswer(ctx, account, token));
  });
}

// POST /v1/auth/device {titleId, deviceId, name?, avatar?} → {playerId, session, expiresIn}
void device(ServerContext& ctx, RequestRunner& runner, std::shared_ptr<HttpRequest> req, Reply reply) {
  runner.run(DbPool::Kind::Write, std::move(reply), [&ctx, req](DbConnection& db) {
    const DeviceSignIn in = parseDeviceSignIn(parseJsonObject(req->body));
    checkTitle(ctx, in.titleId);
    const int64_t now = ctx.clock.nowMs();
    DbTransaction tx(db, true);
    // The device id itself is the identity. Creation is fixed to true here, whereas the social
    // sign-in passes on the client's createAccount choice.
    const int64_t account = AccountStore::signIn(db, "device", in.deviceId, true, in.name, in.avatar, now);
    const std::string token = SessionStore::issue(db, account, "device", now, ctx.config.sessionTtlSeconds * 1000);
    tx.commit();
    return HttpResponse::ok(sessionAnswer(ctx, account, token));
  });
}

}  // namespace

void AuthRoutes::add(ServerContext& ctx, RequestRunner& runner) {
  ctx.routes.add("POST", "/v1/auth/social",
                 [&ctx, &runner](std::shared_ptr<HttpRequest> req, Reply reply) { social(ctx, runner, req, reply); });
  ctx.routes.add("POST", "/v1/auth/device",
                 [&ctx, &runner](std::shared_ptr<HttpRequest> req, Reply reply) { device(ctx, runner, req, reply); });
  // Ends the caller's session (social logout on a shared device).
  ctx.routes.add("POST", "/v1/auth/logout", [&runner](std::shared_ptr<HttpRequest> req, Reply reply) {
    runner.authed(DbPool::Kind::Write, *req, std::move(reply), {"social", "device"},
                  [](DbConnection& db, const Caller& caller) {
                    // Revokes by the hash of the token that made this call, so the client does not
                    // have to name a session.
                    SessionStore::revoke(db, caller.tokenHash);
                    return HttpResponse::ok({{"revoked", true}});
                  });
  });
}

}  // namespace qs
