#pragma once
// What the web page's routes share: the session cookie, HTML answers and
// redirects.
#include "server/DbConnection.h"
#include "server/HttpRequest.h"
#include "server/HttpResponse.h"
#include "server/SocialPages.h"
#include "server/protocol/FormBody.h"

#include <optional>
#include <string>

namespace qs {

class SocialWeb {
 public:
  static constexpr const char* kCookie = "qs_web";
  static constexpr int64_t kSessionTtlMs = 7LL * 24 * 3600 * 1000;

  static HttpResponse html(int status, std::string body);
  // 303 to a path of this site.
  static HttpResponse redirect(const std::string& location);
  static void setCookie(HttpResponse& r, const std::string& token);
  static void clearCookie(HttpResponse& r);
  static std::optional<std::string> cookieToken(const HttpRequest& req);
  // The logged-in user of the request's cookie, with the name for the header.
  static std::optional<PageUser> user(DbConnection& db, const HttpRequest& req, int64_t now);
  // The form of a POST, or 400.
  static FormFields form(const HttpRequest& req);
  // The user, when the form carries the session's CSRF token; nullopt otherwise.
  static std::optional<PageUser> formUser(DbConnection& db, const HttpRequest& req, const FormFields& form,
                                          int64_t now);
};

}  // namespace qs
