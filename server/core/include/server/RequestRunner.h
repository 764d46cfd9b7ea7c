#pragma once
// Runs a handler's database work on the pool and turns its outcome into the
// answer: ApiError → its status and body, an unreachable database → 503,
// colliding transactions are run again (up to 3 times), anything else → 500.
// `authed` first checks the bearer token and the caller's rate limit inside
// the same job, so an authenticated request costs one trip to the pool.
#include "server/Caller.h"
#include "server/HttpRequest.h"
#include "server/HttpResponse.h"
#include "server/ServerContext.h"

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace qs {

class RequestRunner {
 public:
  using DbWork = std::function<HttpResponse(DbConnection& db)>;
  using AuthedWork = std::function<HttpResponse(DbConnection& db, const Caller& caller)>;

  explicit RequestRunner(ServerContext& ctx) : ctx_(ctx) {}

  void run(DbPool::Kind kind, Reply reply, DbWork work);
  // `kinds`: the session kinds the route accepts ("social", "device").
  void authed(DbPool::Kind kind, const HttpRequest& request, Reply reply, std::vector<std::string> kinds,
              AuthedWork work);

  // The answer of `fn`, or of the exception it threw.
  static HttpResponse guard(const std::function<HttpResponse()>& fn);

 private:
  ServerContext& ctx_;
};

}  // namespace qs
