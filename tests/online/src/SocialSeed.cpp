/*
 * Fills the social service with users and friendships over its admin endpoints and plays the
 * user's part in its OAuth login. Users get the login name "u" plus their id and one shared
 * password, which token() and consent() rely on later. consentAs() submits the authorize form and
 * returns the redirect target without following it; follow() then requests such a target when it
 * is on loopback. Unexpected statuses become exceptions, so a failed setup stops the test where it
 * happened.
 */
#include "online/SocialSeed.h"

#include <stdexcept>

#include "engine/net/Url.h"

namespace qtest {
namespace {

// Accepts status 200 alone. A request that never got through has status 0 and throws here as well.
nlohmann::json checked(const HttpResult& r, const std::string& what) {
  if (r.status != 200) throw std::runtime_error(what + ": " + std::to_string(r.status) + " " + r.body);
  return r.json();
}

}  // namespace

// Id "42" gets the login "u42". An empty name becomes the first name followed by " Example".
void SocialSeed::user(const std::string& id, const std::string& firstName, const std::string& name) {
  checked(http_.post("/admin/social/users", {{"id", id},
                                             {"username", "u" + id},
                                             {"password", kPassword},
                                             {"first_name", firstName},
                                             {"name", name.empty() ? firstName + " Example" : name}}),
          "seeding social user " + id);
}

void SocialSeed::friends(const std::string& a, const std::string& b) {
  checked(http_.post("/admin/social/friends", {{"a", a}, {"b", b}}), "seeding a friendship");
}

// Works for a user made by user(), since it rebuilds that login and password from the id.
std::string SocialSeed::token(const std::string& id, const std::string& scope) {
  return checked(http_.post("/social/v1/oauth/token",
                            {{"grant_type", "password"}, {"username", "u" + id}, {"password", kPassword}, {"scope", scope}}),
                 "password grant")["access_token"];
}

nlohmann::json SocialSeed::admin(const std::string& target) { return checked(http_.get(target), target); }

std::map<std::string, std::string> SocialSeed::query(const std::string& url) { return qe::net::Url::Query(url); }

std::string SocialSeed::consent(const std::string& authorizeUrl, const std::string& id, bool allow,
                                const std::string& password) {
  return consentAs(authorizeUrl, "u" + id, password, allow);
}

std::string SocialSeed::consentAs(const std::string& authorizeUrl, const std::string& username,
                                  const std::string& password, bool allow) {
  const size_t path = authorizeUrl.find("/social/oauth/authorize");
  if (path == std::string::npos) throw std::runtime_error("not an authorize URL: " + authorizeUrl);
  // Scheme and host are cut off, so the request goes to the server behind http_ whatever host the
  // URL names.
  const HttpResult page = http_.get(authorizeUrl.substr(path));
  if (page.status != 200) throw std::runtime_error("authorize page: " + std::to_string(page.status) + " " + page.body);
  std::string form;
  auto add = [&](const std::string& k, const std::string& v) {
    form += (form.empty() ? "" : "&") + qe::net::Url::Encode(k) + "=" + qe::net::Url::Encode(v);
  };
  // The query parameters of the authorize URL are sent back as form fields, ahead of the login and
  // the decision.
  for (const auto& [k, v] : query(authorizeUrl)) add(k, v);
  add("username", username);
  add("password", password);
  add("action", allow ? "allow" : "deny");
  // This header replaces the JSON content type that request() sets for a body.
  const HttpResult r = http_.request("POST", "/social/oauth/authorize", form,
                                     {{"Content-Type", "application/x-www-form-urlencoded"}});
  // A redirect is the expected answer to both allow and deny; a page with status 200 counts as a
  // failure.
  if (r.status != 302 && r.status != 303) throw std::runtime_error("consent: " + std::to_string(r.status) + " " + r.body);
  // The key is lower case because TestHttp lowers header names. at() throws if the redirect has no
  // target.
  return r.headers.at("location");
}

HttpResult SocialSeed::follow(const std::string& url) {
  const std::string prefix = "http://127.0.0.1:";
  if (url.rfind(prefix, 0) != 0) throw std::runtime_error("not a loopback URL: " + url);
  const size_t slash = url.find('/', prefix.size());
  const uint16_t port = static_cast<uint16_t>(std::stoi(url.substr(prefix.size(), slash - prefix.size())));
  return TestHttp(port).get(url.substr(slash));
}

}  // namespace qtest
