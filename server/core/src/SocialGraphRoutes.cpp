// The social network's graph API and the calls around it that the game makes:
// the profile, the friend lists, photo posts, app requests, the app-activation
// event, profile pictures and token revocation. Each call checks its token and
// the permission it needs; a token reaches its own user's objects only.
#include "server/DbTransaction.h"
#include "server/RequestRunner.h"
#include "server/Routes.h"
#include "server/SocialAuth.h"
#include "server/SocialPicture.h"
#include "server/SocialStore.h"
#include "server/protocol/BearerToken.h"
#include "server/protocol/GraphFields.h"
#include "server/protocol/SocialBodies.h"
#include "server/protocol/SocialRules.h"

namespace qs {
namespace {

using nlohmann::json;

// The fallback list applies only when the query has no fields parameter. A list that does not
// parse becomes a 400 carrying the parser's own reason.
GraphFields fieldsOf(const HttpRequest& req, const char* fallback) {
  std::string why;
  auto fields = GraphFields::parse(req.queryValue("fields").value_or(fallback), &why);
  if (!fields) throw ApiError(400, "bad_fields", why);
  return *fields;
}

// Gives an absolute address, built on the host the client used, because it is sent inside JSON and
// not in a page that could resolve a relative one. The path must match the picture route
// registered in add.
std::string pictureUrl(const HttpRequest& req, const std::string& id, const PictureSize& size) {
  return SocialAuth::origin(req) + "/social/v1/picture/" + id + "?width=" + std::to_string(size.width) +
         "&height=" + std::to_string(size.height);
}

// Writes only the fields that were asked for. The picture field carries its own size, which is
// both reported and put in the link.
json userObject(const HttpRequest& req, const SocialUser& u, const GraphFields& f) {
  json out = json::object();
  if (f.id) out["id"] = u.id;
  if (f.firstName) out["first_name"] = u.firstName;
  if (f.name) out["name"] = u.name;
  if (f.picture)
    out["picture"] = {{"data",
                       {{"url", pictureUrl(req, u.id, *f.picture)},
                        {"width", f.picture->width},
                        {"height", f.picture->height},
                        {"is_silhouette", false}}}};
  return out;
}

// A page of users: {"data":[…], "paging":{…}, "summary":{"total_count":n}}.
json page(const HttpRequest& req, const std::vector<SocialUser>& all, const GraphFields& f) {
  // With 5 users, limit 2 and offset 2, data holds users 2 and 3, before is "2", after is "4", and
  // next is set because 4 < 5. An offset past the end gives empty data and no next.
  const auto [limit, offset] = parseGraphPage(req.query);
  json data = json::array();
  for (size_t i = offset; i < all.size() && i < offset + limit; ++i) data.push_back(userObject(req, all[i], f));
  json paging = {{"cursors", {{"before", std::to_string(offset)}, {"after", std::to_string(offset + data.size())}}}};
  if (offset + data.size() < all.size()) paging["next"] = true;
  // total_count is the size of the whole list, not of this page.
  return {{"data", data}, {"paging", paging}, {"summary", {{"total_count", all.size()}}}};
}

using GraphWork = std::function<HttpResponse(DbConnection&, const HttpRequest&, const SocialGrant&)>;

// Registers a route whose work runs only after the token, its permission and the {node} part have
// been checked. The checks happen on the database worker because the token must be looked up, and
// whatever they throw is turned into a response by RequestRunner::guard. Both ctx and runner are
// held by reference and must outlive the routes.
void graph(ServerContext& ctx, RequestRunner& runner, std::string method, std::string path, DbPool::Kind kind,
           std::string permission, GraphWork work, size_t bodyLimit = RouteTable::kDefaultBodyLimit) {
  ctx.routes.add(
      std::move(method), std::move(path),
      [&ctx, &runner, kind, permission, work](std::shared_ptr<HttpRequest> req, Reply reply) {
        runner.run(kind, std::move(reply), [&ctx, req, permission, work](DbConnection& db) {
          // The order matters: requireSelf compares the path with the user that this grant names.
          const SocialGrant grant = SocialAuth::require(db, *req, permission, ctx.clock.nowMs());
          SocialAuth::requireSelf(*req, grant);
          return work(db, *req, grant);
        });
      },
      bodyLimit);
}

// The user comes from the grant, not from the path; requireSelf has already made sure the two
// agree.
HttpResponse me(DbConnection& db, const HttpRequest& req, const SocialGrant& grant) {
  const GraphFields f = fieldsOf(req, "id,name");
  auto u = SocialStore::user(db, grant.userId);
  // A token can still be valid when its user row no longer exists.
  if (!u) throw ApiError(404, "no_user", "the token's user is gone");
  return HttpResponse::ok(userObject(req, *u, f));
}

// Friends who play the game (`playing`), or friends who never logged in to it
// and so can be invited.
HttpResponse friendList(DbConnection& db, const HttpRequest& req, const SocialGrant& grant, bool playing) {
  const GraphFields f = fieldsOf(req, "id,name");
  // The filter runs over the full friend list before paging, so offsets and total_count refer to
  // the chosen friends. It costs one usesApp query per friend, whatever the page size.
  std::vector<SocialUser> chosen;
  for (SocialUser& u : SocialStore::friends(db, grant.userId))
    if (SocialStore::usesApp(db, u.id) == playing) chosen.push_back(std::move(u));
  return HttpResponse::ok(page(req, chosen, f));
}

HttpResponse postPhoto(ServerContext& ctx, DbConnection& db, const HttpRequest& req, const SocialGrant& grant) {
  const PhotoPost post = parsePhotoPost(req.header("content-type").value_or(""), req.body);
  // The size stored with the photo is the one the parser found in the image, not one claimed by
  // the client.
  const std::string id =
      SocialStore::addPhoto(db, grant.userId, post.png, post.width, post.height, post.message, ctx.clock.nowMs());
  // The post id joins user and photo: user 7 with photo 42 gives "7_42".
  return HttpResponse::ok({{"id", id}, {"post_id", grant.userId + "_" + id}});
}

HttpResponse appRequest(ServerContext& ctx, DbConnection& db, const HttpRequest& req, const SocialGrant& grant) {
  const AppRequestBody r = parseAppRequest(req.body);
  // A request is one row plus a row for each recipient, so they are written as one unit. Parsing
  // comes first, so a bad body opens no transaction, and an exception from the store leaves before
  // commit.
  DbTransaction tx(db, true);
  const std::string id = SocialStore::appRequest(db, grant.userId, r.to, r.message, r.title, r.data, ctx.clock.nowMs());
  tx.commit();
  return HttpResponse::ok({{"request", id}, {"to", r.to}});
}

// Takes no token, because browsers load it as a plain image from the site's pages and cannot add
// an Authorization header there.
HttpResponse picture(DbConnection& db, const HttpRequest& req) {
  const std::string id = req.params.at("id");
  auto u = SocialStore::user(db, id);
  if (!u) throw ApiError(404, "no_user", "no such user");
  std::string png;
  // A flagged upload whose data is missing turns into an empty string and falls through to the
  // generated picture.
  if (u->uploadedPicture) png = SocialStore::uploadedPicture(db, id).value_or("");
  // Only the generated picture follows the requested width and height; an upload is sent as
  // stored. The first name stands in when the full name is empty.
  if (png.empty()) png = SocialPicture::generated(u->name.empty() ? u->firstName : u->name, parsePictureSize(req.query));
  HttpResponse r{200, std::move(png), "image/png", {{"Cache-Control", "no-cache"}}};  // a new upload shows at once
  return r;
}

}  // namespace

void SocialGraphRoutes::add(ServerContext& ctx, RequestRunner& runner) {
  using K = DbPool::Kind;
  // The literal "me" and the user's own id both reach this handler through {node}.
  graph(ctx, runner, "GET", "/social/v1/graph/{node}", K::Read, "public_profile", me);
  graph(ctx, runner, "GET", "/social/v1/graph/{node}/friends", K::Read, "user_friends",
        [](DbConnection& db, const HttpRequest& req, const SocialGrant& g) { return friendList(db, req, g, true); });
  // The counterpart of the route above: the same friends with the opposite usesApp answer, so no
  // friend is in both lists.
  graph(ctx, runner, "GET", "/social/v1/graph/{node}/invitable_friends", K::Read, "user_friends",
        [](DbConnection& db, const HttpRequest& req, const SocialGrant& g) { return friendList(db, req, g, false); });
  graph(ctx, runner, "GET", "/social/v1/graph/{node}/apprequests", K::Read, "public_profile",
        [](DbConnection& db, const HttpRequest&, const SocialGrant& g) {
          return HttpResponse::ok({{"data", SocialStore::requestsFor(db, g.userId)}});
        });
  graph(ctx, runner, "GET", "/social/v1/graph/{node}/photos", K::Read, "public_profile",
        [](DbConnection& db, const HttpRequest& req, const SocialGrant& g) {
          // The store returns photos the user may see, which can include those of others; the test
          // on from.id keeps the user's own.
          json mine = json::array();
          for (const json& p : SocialStore::photosVisibleTo(db, g.userId, parseGraphLimit(req.query)))
            if (p["from"]["id"] == g.userId) mine.push_back(p);
          return HttpResponse::ok({{"data", mine}});
        });
  // The default body limit is replaced by the largest photo plus 64 KiB, which leaves room for the
  // message and the form framing around the image.
  graph(
      ctx, runner, "POST", "/social/v1/graph/{node}/photos", K::Write, "publish_actions",
      [&ctx](DbConnection& db, const HttpRequest& req, const SocialGrant& g) { return postPhoto(ctx, db, req, g); },
      SocialRules::kMaxPhotoBytes + 64 * 1024);
  // With no {node} in the path, requireSelf lets it through, and the sender is the user named by
  // the grant.
  graph(ctx, runner, "POST", "/social/v1/apprequests", K::Write, "user_friends",
        [&ctx](DbConnection& db, const HttpRequest& req, const SocialGrant& g) { return appRequest(ctx, db, req, g); });

  // {event:"activate_app", client_id}: counted per app, and per user when a
  // token comes with it.
  ctx.routes.add("POST", "/social/v1/activities", [&ctx, &runner](std::shared_ptr<HttpRequest> req, Reply reply) {
    // Does not go through graph, because there a token is required and here it is optional.
    runner.run(DbPool::Kind::Write, std::move(reply), [&ctx, req](DbConnection& db) {
      // Called for its checks alone: the result is dropped, and a body it rejects throws before
      // anything is logged.
      parseActivity(req->body, ctx.config.socialAppId);
      std::optional<std::string> user;
      // No header leaves user empty and the event is still logged. A header that is present must
      // be good: a bad token fails the call and is not counted as anonymous.
      if (auto h = req->header("authorization")) {
        auto token = parseBearer(*h);
        if (!token) throw ApiError(401, "malformed_token", "the bearer token is malformed");
        // Any valid token will do; no permission is looked for in its scopes.
        user = SocialTokenStore::check(db, *token, ctx.clock.nowMs()).userId;
      }
      SocialStore::logEvent(db, user, ctx.config.socialAppId, "activate_app", ctx.clock.nowMs());
      return HttpResponse::ok({{"success", true}});
    });
  });
  ctx.routes.add("GET", "/social/v1/picture/{id}", [&runner](std::shared_ptr<HttpRequest> req, Reply reply) {
    runner.run(DbPool::Kind::Read, std::move(reply), [req](DbConnection& db) { return picture(db, *req); });
  });
  // Logout: the token is dead afterwards, for every call.
  ctx.routes.add("DELETE", "/social/v1/oauth/token", [&ctx, &runner](std::shared_ptr<HttpRequest> req, Reply reply) {
    // Goes around graph because logging out needs no particular permission.
    runner.run(DbPool::Kind::Write, std::move(reply), [&ctx, req](DbConnection& db) {
      const auto header = req->header("authorization");
      if (!header) throw ApiError(401, "missing_token", "Authorization: Bearer <access token> is required");
      const auto token = parseBearer(*header);
      if (!token) throw ApiError(401, "malformed_token", "the bearer token is malformed");
      // The grant is not used. The call is here so that a token it refuses ends in an error and
      // not in a reply that says it was revoked.
      SocialTokenStore::check(db, *token, ctx.clock.nowMs());
      SocialTokenStore::revoke(db, *token);
      return HttpResponse::ok({{"revoked", true}});
    });
  });
}

}  // namespace qs
