// Test routes of the social network (--test-endpoints, loopback peers only):
// friendships to seed, and what the game caused to read back.
#include "server/RequestRunner.h"
#include "server/Routes.h"
#include "server/SocialStore.h"
#include "server/SocialTokenStore.h"
#include "server/Tokens.h"
#include "server/protocol/JsonBody.h"
#include "server/protocol/SocialRules.h"

namespace qs {
namespace {

using nlohmann::json;
using Work = std::function<HttpResponse(DbConnection&, const HttpRequest&)>;

// An empty userId counts as missing. The throw is turned into a 422 response by
// RequestRunner::guard, since the handlers run inside it.
std::string userParam(const HttpRequest& req) {
  const auto id = req.queryValue("userId");
  if (!id || id->empty()) throw ApiError(422, "bad_field", "userId is missing");
  return *id;
}

// Lists what one user sent, with a further query per request to collect its recipients. The id
// breaks ties between requests created in the same millisecond, so the order stays stable.
json sentRequests(DbConnection& db, const std::string& user) {
  json out = json::array();
  for (const DbRow& r : db.query("select id, message, title, data, created_at from social_apprequest where sender = $1 "
                                 "order by created_at, id",
                                 {user})) {
    json to = json::array();
    for (const DbRow& t : db.query("select recipient from social_apprequest_to where request_id = $1 order by recipient",
                                   {r.str(0)}))
      to.push_back(t.str(0));
    out.push_back({{"id", r.str(0)}, {"message", r.str(1)}, {"title", r.str(2)}, {"data", r.str(3)}, {"to", to},
                   {"created_time", r.i64(4)}});
  }
  return out;
}

// Reports each stored photo by decoding it again instead of repeating what was recorded when it
// was posted, so a test can tell whether the stored image is intact.
json photos(DbConnection& db, const std::string& user) {
  json out = json::array();
  for (const DbRow& r : db.query("select id, message, png, bytes from social_photo where user_id = $1 order by created_at, id",
                                 {user})) {
    const auto png = Tokens::fromBase64(r.str(2));
    // The image is stored as base64 text. If decoding fails, info stays empty too, which is what
    // keeps the png->size() below from being reached on an empty optional.
    const auto info = png ? SocialRules::png(*png) : std::nullopt;
    // validPng needs both a readable PNG and a decoded size equal to the bytes column. An
    // unreadable image still gets an entry, with width and height 0.
    out.push_back({{"id", r.str(0)},
                   {"message", r.str(1)},
                   {"bytes", r.i64(3)},
                   {"validPng", info.has_value() && int64_t(png->size()) == r.i64(3)},
                   {"width", info ? info->width : 0},
                   {"height", info ? info->height : 0}});
  }
  return out;
}

}  // namespace

void SocialAdminRoutes::add(ServerContext& ctx, RequestRunner& runner) {
  // Without the option the routes are not registered at all, so the paths do not exist on a normal
  // server.
  if (!ctx.options.testEndpoints) return;
  // Wraps each handler below with the loopback check and the move to a database worker. The stored
  // handler keeps a reference to runner, so runner must outlive the route table.
  auto admin = [&ctx, &runner](std::string method, std::string path, DbPool::Kind kind, Work work) {
    ctx.routes.add(std::move(method), std::move(path), [&runner, kind, work](std::shared_ptr<HttpRequest> req, Reply reply) {
      // Refused before run, so a remote peer costs no database work.
      if (!req->fromLoopback) return reply(HttpResponse::error(403, "forbidden", "admin routes answer loopback peers only"));
      // The job holds its own share of the request, which keeps it alive until the worker has run.
      runner.run(kind, std::move(reply), [work, req](DbConnection& db) { return work(db, *req); });
    });
  };
  // {a, b, accepted}: a friendship (accepted unless false: a's request to b).
  admin("POST", "/admin/social/friends", DbPool::Kind::Write, [&ctx](DbConnection& db, const HttpRequest& req) {
    const json body = parseJsonObject(req.body);
    const std::string a = requireString(body, "a", 64), b = requireString(body, "b", 64);
    // Both users must exist before either branch writes, so one unknown id leaves nothing half
    // done.
    if (!SocialStore::user(db, a) || !SocialStore::user(db, b)) throw ApiError(404, "no_user", "seed both users first");
    if (body.value("accepted", true))
      SocialStore::makeFriends(db, a, b, ctx.clock.nowMs());
    else
      SocialStore::requestFriend(db, a, b, ctx.clock.nowMs());
    // Read back from the store after the write, not inferred from the accepted flag.
    return HttpResponse::ok({{"friends", SocialStore::areFriends(db, a, b)}});
  });
  // ?userId= → {sent:[…], received:[…]}
  admin("GET", "/admin/social/apprequests", DbPool::Kind::Read, [](DbConnection& db, const HttpRequest& req) {
    // Taken once, before either query, so a missing userId fails without touching the database.
    const std::string user = userParam(req);
    return HttpResponse::ok({{"sent", sentRequests(db, user)}, {"received", SocialStore::requestsFor(db, user)}});
  });
  // ?userId= → {photos:[{id, message, bytes, validPng, width, height}]}
  admin("GET", "/admin/social/photos", DbPool::Kind::Read, [](DbConnection& db, const HttpRequest& req) {
    return HttpResponse::ok({{"photos", photos(db, userParam(req))}});
  });
  // → {events:[{user, event}]}, oldest first
  admin("GET", "/admin/social/events", DbPool::Kind::Read, [](DbConnection& db, const HttpRequest&) {
    json out = json::array();
    // An event logged without a token has no user; it is sent as JSON null and str is not called
    // on the null column.
    for (const DbRow& r : db.query("select user_id, event, created_at from social_event order by id"))
      out.push_back({{"user", r.isNull(0) ? json() : json(r.str(0))}, {"event", r.str(1)}, {"time", r.i64(2)}});
    return HttpResponse::ok({{"events", out}});
  });
  // ?userId= → {tokens:[{scopes, revoked}]}, oldest first
  admin("GET", "/admin/social/tokens", DbPool::Kind::Read, [](DbConnection& db, const HttpRequest& req) {
    json out = json::array();
    // The order comes from expires_at, which matches the order of issue as long as tokens have the
    // same lifetime.
    for (const DbRow& r : db.query("select scopes, revoked from social_token where user_id = $1 order by expires_at",
                                   {userParam(req)}))
      out.push_back({{"scopes", SocialTokenStore::splitScopes(r.str(0))}, {"revoked", r.boolean(1)}});
    return HttpResponse::ok({{"tokens", out}});
  });
}

}  // namespace qs
