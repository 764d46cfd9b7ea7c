/*
 * Offers the wallet over HTTP: add, subtract, reconcile and an inventory view. The three changing
 * routes check the currency, parse the body into a typed request and pass it to WalletService with
 * the caller's own account. They run on Write connections, the inventory on a Read one.
 */
#include "server/RequestRunner.h"
#include "server/Routes.h"
#include "server/WalletService.h"
#include "server/protocol/JsonBody.h"

namespace qs {
namespace {

using nlohmann::json;

// The comparison is exact, so "cn" is refused with 404 like an unknown currency.
void checkCurrency(const HttpRequest& req) {
  auto it = req.params.find("currency");
  if (it == req.params.end() || it->second != "CN") throw ApiError(404, "unknown_currency", "the currency is CN");
}

// Serves both add and subtract: the direction comes from the route and is given to the parser with
// the body, so one handler covers both.
void operation(ServerContext& ctx, RequestRunner& runner, std::shared_ptr<HttpRequest> req, Reply reply,
               WalletDirection direction) {
  runner.authed(DbPool::Kind::Write, *req, std::move(reply), {"social"},
                [&ctx, req, direction](DbConnection& db, const Caller& caller) {
                  checkCurrency(*req);
                  const WalletOperation op = parseWalletOperation(parseJsonObject(req->body), direction);
                  // The final false says that a client asks, not the server. It makes apply()
                  // refuse server-only reasons and enforce the limits on how often a reason may be
                  // used.
                  return HttpResponse::ok(WalletService::apply(db, caller.accountId, op, ctx.clock.nowMs(), false));
                });
}

// The client sends the balance it believes in. How much of a surplus may be accepted in a day
// comes from the server's configuration, not from the request.
void reconcile(ServerContext& ctx, RequestRunner& runner, std::shared_ptr<HttpRequest> req, Reply reply) {
  runner.authed(DbPool::Kind::Write, *req, std::move(reply), {"social"},
                [&ctx, req](DbConnection& db, const Caller& caller) {
                  checkCurrency(*req);
                  const ReconcileRequest r = parseReconcile(parseJsonObject(req->body));
                  return HttpResponse::ok(WalletService::reconcile(db, caller.accountId, r.opId, r.localBalance,
                                                                   ctx.config.reconcileDailyCap, ctx.clock.nowMs()));
                });
}

}  // namespace

void WalletRoutes::add(ServerContext& ctx, RequestRunner& runner) {
  // The lambda holds ctx and runner by reference, so both must outlive the route table.
  ctx.routes.add("POST", "/v1/wallet/{currency}/add", [&ctx, &runner](std::shared_ptr<HttpRequest> req, Reply reply) {
    operation(ctx, runner, req, std::move(reply), WalletDirection::Add);
  });
  ctx.routes.add("POST", "/v1/wallet/{currency}/subtract",
                 [&ctx, &runner](std::shared_ptr<HttpRequest> req, Reply reply) {
                   operation(ctx, runner, req, std::move(reply), WalletDirection::Subtract);
                 });
  ctx.routes.add("POST", "/v1/wallet/{currency}/reconcile",
                 [&ctx, &runner](std::shared_ptr<HttpRequest> req, Reply reply) {
                   reconcile(ctx, runner, req, std::move(reply));
                 });
  // GET /v1/inventory → {"virtualCurrency":{"CN":n},"walletVersion":v,"inventory":[]}
  ctx.routes.add("GET", "/v1/inventory", [&runner](std::shared_ptr<HttpRequest> req, Reply reply) {
    runner.authed(DbPool::Kind::Read, *req, std::move(reply), {"social"}, [](DbConnection& db, const Caller& caller) {
      // Balance and version come from one query, so they belong together. The inventory list is
      // fixed as empty.
      const WalletState s = WalletService::state(db, caller.accountId);
      return HttpResponse::ok(
          {{"virtualCurrency", {{"CN", s.balance}}}, {"walletVersion", s.version}, {"inventory", json::array()}});
    });
  });
}

}  // namespace qs
