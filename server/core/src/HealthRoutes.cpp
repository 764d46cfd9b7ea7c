/*
 * Answers a liveness probe without touching the database, and a scrape endpoint whose text is
 * rendered from ctx.metrics at each request.
 */
#include "server/Routes.h"
#include "server/ServerContext.h"

namespace qs {

void HealthRoutes::add(ServerContext& ctx) {
  ctx.routes.add("GET", "/healthz", [](std::shared_ptr<HttpRequest>, Reply reply) {
    reply(HttpResponse::ok({{"status", "ok"}}));
  });
  ctx.routes.add("GET", "/metrics", [&ctx](std::shared_ptr<HttpRequest>, Reply reply) {
    reply(HttpResponse{200, ctx.metrics.render(), "text/plain; version=0.0.4", {}});
  });
}

}  // namespace qs
