/*
 * Shared plumbing for the social web pages: building responses, keeping the session cookie and
 * finding out who is asking. A request's cookie yields a token, the token a session, and the
 * session a user together with its CSRF token. formUser() adds the check that a posted form
 * carries that same CSRF token. Absent users come back as nullopt, which leaves the answer to the
 * route.
 */
#include "server/SocialWeb.h"

#include "server/SocialStore.h"
#include "server/Tokens.h"
#include "server/protocol/ApiError.h"

namespace qs {

// The policy lets a page load from its own origin and use inline styles, but inline scripts are
// blocked, so page code must come from a served file.
HttpResponse SocialWeb::html(int status, std::string body) {
  return HttpResponse{status,
                      std::move(body),
                      "text/html; charset=utf-8",
                      {{"Cache-Control", "no-store"},
                       {"X-Frame-Options", "DENY"},
                       {"Content-Security-Policy", "default-src 'self'; style-src 'unsafe-inline'; img-src 'self'"}}};
}

// 303 makes the browser fetch the location with GET, even after a POST, so the form is not sent
// again.
HttpResponse SocialWeb::redirect(const std::string& location) {
  return HttpResponse{303, "", "text/plain", {{"Location", location}, {"Cache-Control", "no-store"}}};
}

// Max-Age is in seconds, hence the division. Path=/social means the browser sends the cookie to
// the social pages and not to the rest of the server.
void SocialWeb::setCookie(HttpResponse& r, const std::string& token) {
  r.headers.emplace_back("Set-Cookie", std::string(kCookie) + "=" + token + "; Path=/social; Max-Age=" +
                                           std::to_string(kSessionTtlMs / 1000) + "; HttpOnly; SameSite=Lax");
}

// Name and path must match those in setCookie(), or the browser keeps the old cookie beside this
// one.
void SocialWeb::clearCookie(HttpResponse& r) {
  r.headers.emplace_back("Set-Cookie", std::string(kCookie) + "=; Path=/social; Max-Age=0; HttpOnly; SameSite=Lax");
}

std::optional<std::string> SocialWeb::cookieToken(const HttpRequest& req) {
  const auto header = req.header("cookie");
  if (!header) return std::nullopt;
  const FormFields cookies = parseCookies(*header);
  auto it = cookies.find(kCookie);
  if (it == cookies.end()) return std::nullopt;
  return it->second;
}

// A session whose user can no longer be found counts as logged out.
std::optional<PageUser> SocialWeb::user(DbConnection& db, const HttpRequest& req, int64_t now) {
  const auto token = cookieToken(req);
  if (!token) return std::nullopt;
  const auto session = SocialStore::webSession(db, *token, now);
  if (!session) return std::nullopt;
  const auto u = SocialStore::user(db, session->userId);
  if (!u) return std::nullopt;
  return PageUser{u->id, u->name, session->csrf};
}

FormFields SocialWeb::form(const HttpRequest& req) {
  auto fields = parseForm(req.body);
  if (!fields) throw ApiError(400, "bad_form", "the form could not be read");
  return *fields;
}

// No session, no csrf field and a wrong token all give nullopt; the caller cannot tell which it
// was.
std::optional<PageUser> SocialWeb::formUser(DbConnection& db, const HttpRequest& req, const FormFields& form,
                                            int64_t now) {
  auto me = user(db, req, now);
  auto it = form.find("csrf");
  if (!me || it == form.end() || !Tokens::sameSecret(it->second, me->csrf)) return std::nullopt;
  return me;
}

}  // namespace qs
