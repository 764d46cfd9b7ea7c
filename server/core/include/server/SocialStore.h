#pragma once
// The social network's records: users and their pictures, friendships,
// app requests with their recipients, photo posts, app events, the web page's
// sessions and the one-use authorization codes of the native-app login.
// Every function runs on the caller's connection (inside its transaction) and
// throws ApiError for what a client got wrong.
#include "server/DbConnection.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace qs {

struct SocialUser {
  std::string id, username, firstName, name;
  bool uploadedPicture = false;
};

struct SocialWebSession {
  std::string userId;
  std::string csrf;
};

struct SocialAuthCode {
  std::string userId, clientId, redirectUri, codeChallenge;
  std::vector<std::string> scopes;
};

class SocialStore {
 public:
  // A new user with the next free decimal id; 409 "username_taken".
  static std::string createUser(DbConnection& db, const std::string& username, const std::string& password,
                                const std::string& displayName, int64_t now);
  // The user of a username and password, or nullopt.
  static std::optional<std::string> login(DbConnection& db, const std::string& username, const std::string& password);
  static std::optional<SocialUser> user(DbConnection& db, const std::string& id);
  static std::optional<SocialUser> userByName(DbConnection& db, const std::string& username);
  static void setPicture(DbConnection& db, const std::string& id, const std::string& png);
  // The uploaded picture (PNG bytes), or nullopt when the user has none.
  static std::optional<std::string> uploadedPicture(DbConnection& db, const std::string& id);

  // Friendships. `a` asks `b`; asking someone who already asked you accepts.
  // Returns true when the two are friends afterwards.
  static bool requestFriend(DbConnection& db, const std::string& a, const std::string& b, int64_t now);
  // 404 "no_request" unless `from` asked `me`.
  static void acceptFriend(DbConnection& db, const std::string& me, const std::string& from);
  static void makeFriends(DbConnection& db, const std::string& a, const std::string& b, int64_t now);
  static bool areFriends(DbConnection& db, const std::string& a, const std::string& b);
  // Accepted friends, by first name.
  static std::vector<SocialUser> friends(DbConnection& db, const std::string& id);
  static std::vector<SocialUser> incomingRequests(DbConnection& db, const std::string& id);
  static std::vector<SocialUser> outgoingRequests(DbConnection& db, const std::string& id);
  // Whether the user has ever logged in to the game (been issued an app token).
  static bool usesApp(DbConnection& db, const std::string& id);

  // An app request to friends of the sender; 403 "not_a_friend" naming the
  // first recipient who is not one. Returns the request id.
  static std::string appRequest(DbConnection& db, const std::string& sender, const std::vector<std::string>& to,
                                const std::string& message, const std::string& title, const std::string& data,
                                int64_t now);
  // The requests a user received, newest first: id, from {id, name}, message,
  // title, data, created_time.
  static nlohmann::json requestsFor(DbConnection& db, const std::string& recipient);

  static std::string addPhoto(DbConnection& db, const std::string& user, const std::string& png, int width,
                              int height, const std::string& message, int64_t now);
  // Photos of the user and the user's friends, newest first (no bytes).
  static nlohmann::json photosVisibleTo(DbConnection& db, const std::string& viewer, size_t limit);
  // The PNG of a photo its owner or the owner's friends may see; 404
  // "no_photo" otherwise (another user's photo is not told apart from none).
  static std::string photoFor(DbConnection& db, const std::string& viewer, const std::string& photoId);

  static void logEvent(DbConnection& db, const std::optional<std::string>& user, const std::string& appId,
                       const std::string& event, int64_t now);

  // Web sessions: a cookie token and its form token (CSRF).
  static std::string openWebSession(DbConnection& db, const std::string& user, int64_t now, int64_t ttlMs);
  static std::optional<SocialWebSession> webSession(DbConnection& db, const std::string& token, int64_t now);
  static void closeWebSession(DbConnection& db, const std::string& token);

  // One-use authorization codes, valid for kCodeTtlMs.
  static constexpr int64_t kCodeTtlMs = 5 * 60 * 1000;
  static std::string issueCode(DbConnection& db, const SocialAuthCode& code, int64_t now);
  // Marks the code used; nullopt when it is unknown, used or expired.
  static std::optional<SocialAuthCode> redeemCode(DbConnection& db, const std::string& code, int64_t now);
};

}  // namespace qs
