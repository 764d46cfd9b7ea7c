#pragma once
// The stand-in social network, seeded and driven as a test needs it: users
// and friendships through the test endpoints, tokens through the password
// grant, and a person's side of the native-app login (the consent form
// posted as a browser would post it, and the redirect followed to the app's
// loopback listener).
#include "online/TestHttp.h"

#include <map>
#include <string>

namespace qtest {

class SocialSeed {
 public:
  explicit SocialSeed(TestHttp http) : http_(http) {}

  static constexpr const char* kAppId = "000000000000000";
  static constexpr const char* kPassword = "secret-pw";

  // A user with username "u<id>" and kPassword; no token is issued, so the
  // user counts as someone who never played.
  void user(const std::string& id, const std::string& firstName, const std::string& name = "");
  void friends(const std::string& a, const std::string& b);
  // A token through the password grant (the user then counts as a player).
  std::string token(const std::string& id, const std::string& scope);
  nlohmann::json admin(const std::string& target);  // GET of a test route, checked

  // The query of a URL, decoded.
  static std::map<std::string, std::string> query(const std::string& url);
  // Posts the consent form for the authorize URL the app opened, as user
  // `id` (allow or cancel), and returns where the browser is sent next.
  std::string consent(const std::string& authorizeUrl, const std::string& id, bool allow = true,
                      const std::string& password = kPassword);
  std::string consentAs(const std::string& authorizeUrl, const std::string& username, const std::string& password,
                        bool allow = true);
  // GET of a loopback URL (the app's redirect listener), as the browser does.
  static HttpResult follow(const std::string& url);

 private:
  TestHttp http_;
};

}  // namespace qtest
