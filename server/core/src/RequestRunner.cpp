/*
 * Carries a request onto a database worker and its answer back to the client. authed checks the
 * token's form, then hands run a job that authenticates, checks the session kind and rate limit,
 * and calls the route's work. run wraps that job in guard, which turns exceptions into responses,
 * and replies once the commit result is known.
 */
#include "server/RequestRunner.h"

#include "server/SessionStore.h"
#include "server/protocol/BearerToken.h"

#include <algorithm>
#include <iostream>

namespace qs {

HttpResponse RequestRunner::guard(const std::function<HttpResponse()>& fn) {
  for (int attempt = 1;; ++attempt) {
    try {
      return fn();
    } catch (const ApiError& e) {
      return HttpResponse::error(e);
    } catch (const DbRetry& e) {
      // The whole function runs again, up to three attempts in all, so work must tolerate being
      // repeated from its start.
      if (attempt < 3) continue;
      return HttpResponse::error(503, "busy", "the database is busy; try again");
    } catch (const DbUnavailable& e) {
      std::cerr << "quibbly-server: database: " << e.what() << "\n";
      return HttpResponse::error(503, "unavailable", "the database is unavailable");
    } catch (const std::exception& e) {
      std::cerr << "quibbly-server: request failed: " << e.what() << "\n";
      return HttpResponse::error(500, "internal", "the request failed");
    }
  }
}

void RequestRunner::run(DbPool::Kind kind, Reply reply, DbWork work) {
  ctx_.db->submit(kind, [reply = std::move(reply), work = std::move(work)](DbConnection* db,
                                                                          const char* unavailable) {
    if (db == nullptr) return reply(HttpResponse::error(503, "unavailable", unavailable));
    HttpResponse response = guard([&] { return work(*db); });
    // The reply waits for the commit, so a client is not told of success for a change that was
    // then lost.
    db->afterCommit([reply, response = std::move(response)](bool committed) mutable {
      if (committed)
        reply(std::move(response));
      else
        reply(HttpResponse::error(503, "unavailable", "the database could not store the change"));
    });
  });
}

void RequestRunner::authed(DbPool::Kind kind, const HttpRequest& request, Reply reply,
                           std::vector<std::string> kinds, AuthedWork work) {
  // Header checks come before submit, so a request without a well-formed token takes no database
  // worker.
  const std::optional<std::string> header = request.header("authorization");
  if (!header) return reply(HttpResponse::error(401, "missing_token", "Authorization: Bearer <session> is required"));
  std::optional<std::string> token = parseBearer(*header);
  if (!token) return reply(HttpResponse::error(401, "malformed_token", "the bearer token is malformed"));
  ServerContext& ctx = ctx_;
  const bool write = kind == DbPool::Kind::Write;
  run(kind, std::move(reply),
      [&ctx, write, token = std::move(*token), kinds = std::move(kinds), work = std::move(work)](DbConnection& db) {
        const int64_t ttlMs = ctx.config.sessionTtlSeconds * 1000;
        // Only write requests pass true here, which lets authenticate extend the session; a read
        // leaves its expiry alone.
        const Caller caller = SessionStore::authenticate(db, token, ctx.clock.nowMs(), ttlMs, write);
        if (std::find(kinds.begin(), kinds.end(), caller.kind) == kinds.end())
          throw ApiError(403, "wrong_session_kind", "this session cannot use this route");
        if (!ctx.accountLimiter.allow(caller.accountId))
          throw ApiError(429, "rate_limited", "too many requests; slow down");
        return work(db, caller);
      });
}

}  // namespace qs
