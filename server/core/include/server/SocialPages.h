#pragma once
// The social network's web pages, rendered on the server: sign-up, log-in,
// friends, app requests, photos and the native-app consent page. Every text
// that comes from a user goes through htmlEscape.
#include "server/SocialStore.h"

#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qs {

struct PageUser {
  std::string id, name, csrf;
};

class SocialPages {
 public:
  static std::string login(const std::string& error, const std::string& username);
  static std::string signup(const std::string& error, const std::string& username, const std::string& displayName);
  static std::string friends(const PageUser& me, const std::vector<SocialUser>& friends,
                             const std::vector<SocialUser>& incoming, const std::vector<SocialUser>& outgoing,
                             const std::string& notice, const std::string& error);
  static std::string requests(const PageUser& me, const nlohmann::json& requests, int64_t now);
  static std::string photos(const PageUser& me, const nlohmann::json& photos, int64_t now);
  // The consent page of the native-app login: the app's request in `oauth`
  // (sent back as hidden fields), the permissions asked, and either the
  // logged-in user or a log-in form.
  static std::string authorize(const std::map<std::string, std::string>& oauth, const std::vector<std::string>& scopes,
                               const std::optional<PageUser>& me, const std::string& error);
  static std::string message(const std::string& title, const std::string& text);
  // "5 minutes ago" for a server-clock moment.
  static std::string ago(int64_t then, int64_t now);
};

}  // namespace qs
