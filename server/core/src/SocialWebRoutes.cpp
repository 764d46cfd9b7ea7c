// The social network's web page: sign up, log in, friends, game invites,
// photos, log out. Pages need the session cookie; every form that changes
// something carries the session's CSRF token.
#include "server/DbTransaction.h"
#include "server/RequestRunner.h"
#include "server/Routes.h"
#include "server/SocialStore.h"
#include "server/SocialWeb.h"
#include "server/Tokens.h"
#include "server/protocol/Multipart.h"
#include "server/protocol/SocialBodies.h"

namespace qs {
namespace {

using Page = std::function<HttpResponse(DbConnection&, const HttpRequest&, const PageUser&, int64_t now)>;
using Open = std::function<HttpResponse(DbConnection&, const HttpRequest&, int64_t now)>;

// The base of most routes here: it runs work on a connection of the given kind. The job shares
// ownership of the request, so the request lives as long as the job does, while ctx and runner are
// held by reference and must outlive the routes. The clock is read when the job runs, not when the
// route is called.
void open(ServerContext& ctx, RequestRunner& runner, std::string method, std::string path, DbPool::Kind kind, Open work) {
  ctx.routes.add(std::move(method), std::move(path), [&ctx, &runner, kind, work](std::shared_ptr<HttpRequest> req, Reply reply) {
    runner.run(kind, std::move(reply), [&ctx, req, work](DbConnection& db) { return work(db, *req, ctx.clock.nowMs()); });
  });
}

// A page for a logged-in user; others go to the log-in page.
void page(ServerContext& ctx, RequestRunner& runner, std::string path, Page work) {
  open(ctx, runner, "GET", std::move(path), DbPool::Kind::Read,
       [work](DbConnection& db, const HttpRequest& req, int64_t now) {
         // The session is looked up on the same connection that work then uses.
         auto me = SocialWeb::user(db, req, now);
         return me ? work(db, req, *me, now) : SocialWeb::redirect("/social/login");
       });
}

// A form post of a logged-in user: the CSRF token must match.
void action(ServerContext& ctx, RequestRunner& runner, std::string path, Page work) {
  open(ctx, runner, "POST", std::move(path), DbPool::Kind::Write,
       [work](DbConnection& db, const HttpRequest& req, int64_t now) {
         // The form is read before the session, so an unreadable body gives 400 even to a visitor
         // who is not logged in. Page has no form parameter, so a handler that needs fields parses
         // the body again.
         const FormFields form = SocialWeb::form(req);
         auto me = SocialWeb::formUser(db, req, form, now);
         if (!me) return SocialWeb::redirect("/social/login");
         return work(db, req, *me, now);
       });
}

// Shows the outcome of an action on the friends page; a non-empty error also turns the status into
// 422. The lists are read here, so call it after the change for the page to show it.
HttpResponse friendsPage(DbConnection& db, const PageUser& me, const std::string& notice, const std::string& error) {
  return SocialWeb::html(error.empty() ? 200 : 422,
                         SocialPages::friends(me, SocialStore::friends(db, me.id), SocialStore::incomingRequests(db, me.id),
                                              SocialStore::outgoingRequests(db, me.id), notice, error));
}

// The session gets the same lifetime as the cookie that carries its token, so change both through
// kSessionTtlMs.
HttpResponse loggedIn(DbConnection& db, const std::string& user, int64_t now, const std::string& to) {
  HttpResponse r = SocialWeb::redirect(to);
  SocialWeb::setCookie(r, SocialStore::openWebSession(db, user, now, SocialWeb::kSessionTtlMs));
  return r;
}

HttpResponse signup(DbConnection& db, const HttpRequest& req, int64_t now) {
  const SignupForm f = readSignupForm(SocialWeb::form(req));
  // Shows the form again with the username and name filled in; the password has to be typed anew.
  auto refuse = [&](const char* why) { return SocialWeb::html(422, SocialPages::signup(why, f.username, f.name)); };
  if (f.refusal) return refuse(f.refusal);
  // The name lookup, the new user and the first session share one transaction, so a failure before
  // the commit does not leave a user without a session. The form is judged first because that
  // needs no database.
  DbTransaction tx(db, true);
  if (SocialStore::userByName(db, f.username)) return refuse("That username is taken. Try another one.");
  const std::string id = SocialStore::createUser(db, f.username, f.password, f.name, now);
  // The response is built before the commit because opening the session writes to the database,
  // but it is returned after it, so the cookie belongs to a session that was stored.
  HttpResponse r = loggedIn(db, id, now, "/social/friends");
  tx.commit();
  return r;
}

HttpResponse login(DbConnection& db, const HttpRequest& req, int64_t now) {
  const FormFields f = SocialWeb::form(req);
  const std::string username = formField(f, "username");
  const auto id = SocialStore::login(db, username, formField(f, "password"));
  // One message covers an unknown username and a wrong password, so the page does not tell which
  // usernames exist.
  if (!id) return SocialWeb::html(401, SocialPages::login("Wrong username or password.", username));
  return loggedIn(db, *id, now, "/social/friends");
}

// A new profile picture: a PNG of at most 1 MB, 16..2048 pixels a side, in a
// multipart form that carries the session's form token.
HttpResponse uploadPicture(DbConnection& db, const HttpRequest& req, int64_t now) {
  // The body is multipart, which action() cannot read as a form, so the session and token checks
  // of formUser() are repeated here on the csrf part.
  auto body = MultipartBody::parse(req.header("content-type").value_or(""), req.body);
  const MultipartPart* csrf = body ? body->find("csrf") : nullptr;
  auto me = SocialWeb::user(db, req, now);
  // A csrf part can be found only in a body that parsed, so past this line both *body and *me hold
  // values.
  if (!me || !csrf || !Tokens::sameSecret(csrf->data, me->csrf)) return SocialWeb::redirect("/social/login");
  const MultipartPart* picture = profilePicture(*body);
  if (!picture)
    return friendsPage(db, *me, "", "A picture must be a PNG of at most 1 MB, 16 to 2048 pixels a side.");
  SocialStore::setPicture(db, me->id, picture->data);
  return friendsPage(db, *me, "Your new picture is up.", "");
}

}  // namespace

// Registers the routes. Reading pages use Read connections; log-in, sign-up and the form actions
// use Write ones because they change sessions, friendships or pictures.
void SocialWebRoutes::add(ServerContext& ctx, RequestRunner& runner) {
  using K = DbPool::Kind;
  // The home address is registered with and without the slash; it has no page of its own and sends
  // the visitor on by log-in state.
  for (const char* home : {"/social", "/social/"})
    open(ctx, runner, "GET", home, K::Read, [](DbConnection& db, const HttpRequest& req, int64_t now) {
      return SocialWeb::redirect(SocialWeb::user(db, req, now) ? "/social/friends" : "/social/login");
    });
  open(ctx, runner, "GET", "/social/login", K::Read, [](DbConnection& db, const HttpRequest& req, int64_t now) {
    // A visitor with a live session skips the log-in form.
    if (SocialWeb::user(db, req, now)) return SocialWeb::redirect("/social/friends");
    return SocialWeb::html(200, SocialPages::login("", ""));
  });
  open(ctx, runner, "POST", "/social/login", K::Write, login);
  open(ctx, runner, "GET", "/social/signup", K::Read, [](DbConnection&, const HttpRequest&, int64_t) {
    return SocialWeb::html(200, SocialPages::signup("", "", ""));
  });
  open(ctx, runner, "POST", "/social/signup", K::Write, signup);
  action(ctx, runner, "/social/logout", [](DbConnection& db, const HttpRequest& req, const PageUser&, int64_t) {
    // action() has already found the user through this cookie, so the token is present. The
    // session is closed in the store as well as in the browser, so a kept copy of the cookie stops
    // working.
    SocialStore::closeWebSession(db, *SocialWeb::cookieToken(req));
    HttpResponse r = SocialWeb::redirect("/social/login");
    SocialWeb::clearCookie(r);
    return r;
  });

  page(ctx, runner, "/social/friends", [](DbConnection& db, const HttpRequest&, const PageUser& me, int64_t) {
    return friendsPage(db, me, "", "");
  });
  action(ctx, runner, "/social/friends/request", [](DbConnection& db, const HttpRequest& req, const PageUser& me, int64_t now) {
    const std::string username = formField(SocialWeb::form(req), "username");
    const auto other = SocialStore::userByName(db, username);
    if (!other) return friendsPage(db, me, "", "Nobody is called @" + username + ".");
    if (other->id == me.id) return friendsPage(db, me, "", "That is you!");
    // True means the two are friends at once, false that the request now waits for an answer; the
    // notice follows from that.
    const bool friends = SocialStore::requestFriend(db, me.id, other->id, now);
    return friendsPage(db, me, friends ? "You and " + other->name + " are friends now." : "Request sent to " + other->name + ".", "");
  });
  action(ctx, runner, "/social/friends/accept", [](DbConnection& db, const HttpRequest& req, const PageUser& me, int64_t) {
    const std::string from = formField(SocialWeb::form(req), "id");
    // An ApiError here is shown as a request that is gone, for example after a second click on an
    // old page. Other exceptions pass through to the runner.
    try {
      SocialStore::acceptFriend(db, me.id, from);
    } catch (const ApiError&) {
      return friendsPage(db, me, "", "That friend request is no longer there.");
    }
    const auto other = SocialStore::user(db, from);
    // The friendship already stands at this point, so if the name cannot be read the notice falls
    // back to the id.
    return friendsPage(db, me, "You and " + (other ? other->name : from) + " are friends now.", "");
  });
  page(ctx, runner, "/social/requests", [](DbConnection& db, const HttpRequest&, const PageUser& me, int64_t now) {
    return SocialWeb::html(200, SocialPages::requests(me, SocialStore::requestsFor(db, me.id), now));
  });
  page(ctx, runner, "/social/photos", [](DbConnection& db, const HttpRequest&, const PageUser& me, int64_t now) {
    return SocialWeb::html(200, SocialPages::photos(me, SocialStore::photosVisibleTo(db, me.id, 50), now));
  });
  // Registered directly because open() has no way to pass the last argument. It is the picture
  // limit plus 65536 bytes, since the multipart body is larger than the picture inside it; raise
  // it together with kMaxProfilePictureBytes.
  ctx.routes.add(
      "POST", "/social/profile/picture",
      [&ctx, &runner](std::shared_ptr<HttpRequest> req, Reply reply) {
        runner.run(DbPool::Kind::Write, std::move(reply),
                   [&ctx, req](DbConnection& db) { return uploadPicture(db, *req, ctx.clock.nowMs()); });
      },
      kMaxProfilePictureBytes + 64 * 1024);
  // The picture of a photo: its owner and the owner's friends only.
  open(ctx, runner, "GET", "/social/photos/{file}", K::Read, [](DbConnection& db, const HttpRequest& req, int64_t now) {
    auto me = SocialWeb::user(db, req, now);
    const std::string file = req.params.at("file");
    // "a.png" is the shortest name accepted and gives the id "a". The length test comes first
    // because size() - 4 would wrap around on a shorter name. A visitor without a session gets the
    // same 404, not the log-in page, as an image cannot show one.
    if (!me || file.size() < 5 || file.substr(file.size() - 4) != ".png")
      return HttpResponse::error(404, "no_photo", "no such photo");
    std::string png = SocialStore::photoFor(db, me->id, file.substr(0, file.size() - 4));
    // The browser may reuse the picture for 300 seconds, but shared caches may not store it,
    // because who may see it depends on the session.
    return HttpResponse{200, std::move(png), "image/png", {{"Cache-Control", "private, max-age=300"}}};
  });
}

}  // namespace qs
