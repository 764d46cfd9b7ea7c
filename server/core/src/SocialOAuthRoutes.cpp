// The native-app login (OAuth 2.0 authorization code with PKCE, RFC 8252):
// the game opens GET /social/oauth/authorize in the system browser with a
// loopback redirect; the person logs in (or is logged in already) and allows
// or cancels; the browser is sent back to the game's loopback port with a
// one-use code (or error=access_denied), which the game exchanges at
// POST /social/v1/oauth/token with its PKCE verifier.
#include "server/DbTransaction.h"
#include "server/RequestRunner.h"
#include "server/Routes.h"
#include "server/SocialStore.h"
#include "server/SocialWeb.h"
#include "server/protocol/AuthorizeRequest.h"
#include "server/protocol/SocialBodies.h"

namespace qs {
namespace {

HttpResponse showConsent(DbConnection& db, const ServerContext& ctx, const HttpRequest& req) {
  std::string why;
  auto r = AuthorizeRequest::check(req.query, ctx.config.socialAppId, why);
  if (!r) return SocialWeb::html(400, SocialPages::message("This login cannot go on", why));
  return SocialWeb::html(200, SocialPages::authorize(r->oauth, r->scopes, SocialWeb::user(db, req, ctx.clock.nowMs()), ""));
}

HttpResponse answerConsent(DbConnection& db, const ServerContext& ctx, const HttpRequest& req) {
  const FormFields form = SocialWeb::form(req);
  std::string why;
  auto r = AuthorizeRequest::check(form, ctx.config.socialAppId, why);
  if (!r) return SocialWeb::html(400, SocialPages::message("This login cannot go on", why));
  if (formField(form, "action") != "allow") return SocialWeb::redirect(r->back("error=access_denied"));
  const int64_t now = ctx.clock.nowMs();
  std::optional<std::string> user;
  std::optional<std::string> newSession;
  if (auto me = SocialWeb::formUser(db, req, form, now)) {
    user = me->id;
  } else {
    user = SocialStore::login(db, formField(form, "username"), formField(form, "password"));
    if (!user)
      return SocialWeb::html(401, SocialPages::authorize(r->oauth, r->scopes, std::nullopt, "Wrong username or password."));
    newSession = SocialStore::openWebSession(db, *user, now, SocialWeb::kSessionTtlMs);
  }
  const std::string code = SocialStore::issueCode(
      db, {*user, r->oauth["client_id"], r->oauth["redirect_uri"], r->oauth["code_challenge"], r->scopes}, now);
  HttpResponse out = SocialWeb::redirect(r->back("code=" + code));
  out.status = 302;
  if (newSession) SocialWeb::setCookie(out, *newSession);
  return out;
}

}  // namespace

void SocialOAuthRoutes::add(ServerContext& ctx, RequestRunner& runner) {
  ctx.routes.add("GET", "/social/oauth/authorize", [&ctx, &runner](std::shared_ptr<HttpRequest> req, Reply reply) {
    runner.run(DbPool::Kind::Read, std::move(reply), [&ctx, req](DbConnection& db) { return showConsent(db, ctx, *req); });
  });
  ctx.routes.add("POST", "/social/oauth/authorize", [&ctx, &runner](std::shared_ptr<HttpRequest> req, Reply reply) {
    runner.run(DbPool::Kind::Write, std::move(reply), [&ctx, req](DbConnection& db) { return answerConsent(db, ctx, *req); });
  });
}

}  // namespace qs
