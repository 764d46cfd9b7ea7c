/*
 * Lets a player read and write their own key-value data over HTTP. Both routes take the account
 * from the authenticated caller, never from the request, and hand the work to UserDataStore.
 */
#include "server/AccountStore.h"
#include "server/RequestRunner.h"
#include "server/Routes.h"
#include "server/UserDataStore.h"
#include "server/protocol/JsonBody.h"

namespace qs {

void UserDataRoutes::add(ServerContext& ctx, RequestRunner& runner) {
  // GET /v1/userdata[?playerId=…] → {"data":{key:{value, version}}}; own data only.
  ctx.routes.add("GET", "/v1/userdata", [&runner](std::shared_ptr<HttpRequest> req, Reply reply) {
    runner.authed(DbPool::Kind::Read, *req, std::move(reply), {"social"}, [req](DbConnection& db, const Caller& caller) {
      // The parameter is optional and selects nothing: without it the caller gets their own data,
      // and another player's id gives 403.
      if (auto asked = req->queryValue("playerId"); asked && *asked != AccountStore::playerId(caller.accountId))
        throw ApiError(403, "not_your_data", "a player reads only their own data");
      return HttpResponse::ok(UserDataStore::read(db, caller.accountId));
    });
  });
  // POST /v1/userdata {data:{key:value}, remove:[key]} → {dataVersion}
  ctx.routes.add("POST", "/v1/userdata", [&ctx, &runner](std::shared_ptr<HttpRequest> req, Reply reply) {
    runner.authed(DbPool::Kind::Write, *req, std::move(reply), {"social"},
                  [&ctx, req](DbConnection& db, const Caller& caller) {
                    // Parsed inside the job, after the caller is known, and before the store
                    // touches the database.
                    const nlohmann::json body = parseJsonObject(req->body);
                    return HttpResponse::ok(UserDataStore::write(db, caller.accountId, body, ctx.clock.nowMs()));
                  });
  });
}

}  // namespace qs
