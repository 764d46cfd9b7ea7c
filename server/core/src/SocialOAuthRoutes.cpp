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
#include "server/protocol/SocialRules.h"

namespace qs {
namespace {

using Params = std::map<std::string, std::string>;

struct AuthRequest {
  Params oauth;  // the fields the consent form sends back
  std::vector<std::string> scopes;
};

std::string value(const std::map<std::string, std::string, std::less<>>& m, const char* key) {
  auto it = m.find(key);
  return it == m.end() ? "" : it->second;
}

// Checks the app's request before anything is shown or redirected: an
// unchecked redirect_uri would send codes to anyone.
std::optional<AuthRequest> check(const ServerContext& ctx, const std::map<std::string, std::string, std::less<>>& in,
                                 std::string& why) {
  AuthRequest r;
  for (const char* k : {"response_type", "client_id", "redirect_uri", "scope", "state", "code_challenge",
                        "code_challenge_method"})
    r.oauth[k] = value(in, k);
  if (r.oauth["client_id"] != ctx.config.socialAppId) why = "This app is not known to the network.";
  else if (!SocialRules::loopbackRedirect(r.oauth["redirect_uri"])) why = "The app asked to return to an address that is not on this device.";
  else if (r.oauth["response_type"] != "code") why = "The app asked for an unsupported kind of login.";
  else if (r.oauth["code_challenge_method"] != "S256" || !SocialRules::pkceText(r.oauth["code_challenge"]))
    why = "The app's login request is missing its proof key.";
  else if (r.oauth["state"].size() > 256) why = "The app's login request is too long.";
  if (!why.empty()) return std::nullopt;
  auto scopes = SocialRules::scopes(r.oauth["scope"].empty() ? "public_profile" : r.oauth["scope"]);
  if (!scopes) {
    why = "The app asked for a permission this network does not grant.";
    return std::nullopt;
  }
  r.scopes = *scopes;
  return r;
}

std::string back(const AuthRequest& r, const std::string& query) {
  const std::string& uri = r.oauth.at("redirect_uri");
  return uri + (uri.find('?') == std::string::npos ? "?" : "&") + query + "&state=" + urlEncode(r.oauth.at("state"));
}

HttpResponse showConsent(DbConnection& db, const ServerContext& ctx, const HttpRequest& req) {
  std::string why;
  auto r = check(ctx, req.query, why);
  if (!r) return SocialWeb::html(400, SocialPages::message("This login cannot go on", why));
  return SocialWeb::html(200, SocialPages::authorize(r->oauth, r->scopes, SocialWeb::user(db, req, ctx.clock.nowMs()), ""));
}

HttpResponse answerConsent(DbConnection& db, const ServerContext& ctx, const HttpRequest& req) {
  const FormFields form = SocialWeb::form(req);
  std::string why;
  auto r = check(ctx, form, why);
  if (!r) return SocialWeb::html(400, SocialPages::message("This login cannot go on", why));
  if (value(form, "action") != "allow") return SocialWeb::redirect(back(*r, "error=access_denied"));
  const int64_t now = ctx.clock.nowMs();
  std::optional<std::string> user;
  std::optional<std::string> newSession;
  if (auto me = SocialWeb::formUser(db, req, form, now)) {
    user = me->id;
  } else {
    user = SocialStore::login(db, value(form, "username"), value(form, "password"));
    if (!user)
      return SocialWeb::html(401, SocialPages::authorize(r->oauth, r->scopes, std::nullopt, "Wrong username or password."));
    newSession = SocialStore::openWebSession(db, *user, now, SocialWeb::kSessionTtlMs);
  }
  const std::string code = SocialStore::issueCode(
      db, {*user, r->oauth["client_id"], r->oauth["redirect_uri"], r->oauth["code_challenge"], r->scopes}, now);
  HttpResponse out = SocialWeb::redirect(back(*r, "code=" + code));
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
