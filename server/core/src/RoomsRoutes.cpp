/*
 * Registers GET /rooms with a fixed 501 reply that looks at neither request nor database.
 */
#include "server/Routes.h"
#include "server/ServerContext.h"

namespace qs {

void RoomsRoutes::add(ServerContext& ctx) {
  ctx.routes.add("GET", "/rooms", [](std::shared_ptr<HttpRequest>, Reply reply) {
    reply(HttpResponse::error(501, "not_implemented", "the room service is not available on this server"));
  });
}

}  // namespace qs
