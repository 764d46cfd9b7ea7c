#include "server/AccountStore.h"
#include "server/DbTransaction.h"
#include "server/RequestRunner.h"
#include "server/Routes.h"
#include "server/SessionStore.h"
#include "server/SocialTokenStore.h"
#include "server/protocol/JsonBody.h"

#include <algorithm>
#include <cctype>

namespace qs {
namespace {

using nlohmann::json;

void checkTitle(const ServerContext& ctx, const json& body) {
  if (requireString(body, "titleId", 64) != ctx.config.titleId)
    throw ApiError(403, "unknown_title", "this server does not serve that title");
}

bool safeDeviceId(const std::string& id) {
  return id.size() >= 8 && id.size() <= 128 && std::all_of(id.begin(), id.end(), [](char c) {
           return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.' || c == ':';
         });
}

json sessionAnswer(const ServerContext& ctx, int64_t accountId, const std::string& token) {
  return {{"playerId", AccountStore::playerId(accountId)},
          {"session", token},
          {"expiresIn", ctx.config.sessionTtlSeconds}};
}

// POST /v1/auth/social {titleId, accessToken, createAccount} → {playerId, session, expiresIn}
void social(ServerContext& ctx, RequestRunner& runner, std::shared_ptr<HttpRequest> req, Reply reply) {
  runner.run(DbPool::Kind::Write, std::move(reply), [&ctx, req](DbConnection& db) {
    const json body = parseJsonObject(req->body);
    checkTitle(ctx, body);
    const std::string accessToken = requireString(body, "accessToken", 128);
    const auto createField = body.find("createAccount");
    const bool create = createField != body.end() && createField->is_boolean() && createField->get<bool>();
    const int64_t now = ctx.clock.nowMs();
    DbTransaction tx(db, true);
    const SocialGrant grant = SocialTokenStore::check(db, accessToken, now);
    const DbRows user = db.query("select first_name from social_user where id = $1", {grant.userId});
    std::optional<std::string> name;
    if (!user.empty()) name = user.front().str(0);
    const int64_t account = AccountStore::signIn(db, "social", grant.userId, create, name, std::nullopt, now);
    const std::string token = SessionStore::issue(db, account, "social", now, ctx.config.sessionTtlSeconds * 1000);
    tx.commit();
    return HttpResponse::ok(sessionAnswer(ctx, account, token));
  });
}

// POST /v1/auth/device {titleId, deviceId, name?, avatar?} → {playerId, session, expiresIn}
void device(ServerContext& ctx, RequestRunner& runner, std::shared_ptr<HttpRequest> req, Reply reply) {
  runner.run(DbPool::Kind::Write, std::move(reply), [&ctx, req](DbConnection& db) {
    const json body = parseJsonObject(req->body);
    checkTitle(ctx, body);
    const std::string deviceId = requireString(body, "deviceId", 128);
    if (!safeDeviceId(deviceId))
      throw ApiError(422, "bad_field", "deviceId must be 8..128 characters of A-Z a-z 0-9 - _ . :");
    const std::optional<std::string> name = optionalString(body, "name", 32);
    std::optional<int64_t> avatar;
    if (auto it = body.find("avatar"); it != body.end() && !it->is_null()) {
      if (!it->is_number_integer() || it->get<int64_t>() < -1 || it->get<int64_t>() > 1000)
        throw ApiError(422, "bad_field", "avatar must be an integer in -1..1000");
      avatar = it->get<int64_t>();
    }
    const int64_t now = ctx.clock.nowMs();
    DbTransaction tx(db, true);
    const int64_t account = AccountStore::signIn(db, "device", deviceId, true, name, avatar, now);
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
                    SessionStore::revoke(db, caller.tokenHash);
                    return HttpResponse::ok({{"revoked", true}});
                  });
  });
}

}  // namespace qs
