#pragma once
// The social network's client, as the game uses it: initialise, log in with
// permissions, the current access token, graph requests, app requests, photo
// posts, picture downloads, the app-activation event and log out.
//
// Login works as a native app logs in: the system browser opens the network's
// authorize page (authorization code with PKCE), and the network sends the
// browser back to a port on 127.0.0.1 that the game listens on for the code,
// which the game exchanges for a token. The token and its permissions are kept
// in the data folder (social.json, mode 0600), so a login survives restarts.
// Every answer arrives on the main thread, through the poster.
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/net/Http.h"
#include "services/SocialToken.h"

namespace qe::net {
class LoopbackListener;
}

class SocialClient {
 public:
  static SocialClient& Get();

  struct LoginResult {
    bool cancelled = false;
    std::string error;  // empty on success and on a cancel
  };
  using LoginDone = std::function<void(const LoginResult&)>;
  // An error text (empty on success) and the decoded answer.
  using GraphDone = std::function<void(const std::string& error, const nlohmann::json& result)>;

  // Where the network is ("" for none: logins fail), the app id, the folder
  // of social.json and how answers reach the main thread. Loads a stored login.
  void Configure(std::string baseUrl, std::string appId, std::filesystem::path dataDir, qe::net::Poster poster);
  // Opens a URL in the system browser (the platform's); set by the app.
  std::function<bool(const std::string& url)> openBrowser;

  // Uses a token restored elsewhere (tests), without writing it.
  void UseToken(SocialToken token) { token_ = std::move(token); }

  void Init(std::function<void()> done);
  bool IsInitialized() const { return initialized_; }
  bool IsLoggedIn() const { return !token_.accessToken.empty(); }
  const SocialToken& AccessToken() const { return token_; }
  bool HasPermission(const std::string& p) const;

  // The browser login, asking for `permissions` (and keeping those granted
  // before). `done` runs whatever the outcome: a cancel, a refusal, an error.
  void LogIn(const std::vector<std::string>& permissions, LoginDone done);
  void LogInWithReadPermissions(const std::vector<std::string>& p, LoginDone done) { LogIn(p, std::move(done)); }
  void LogInWithPublishPermissions(const std::vector<std::string>& p, LoginDone done) { LogIn(p, std::move(done)); }
  // Ends a login in progress as cancelled (the player closed the wait).
  void CancelLogIn();
  bool LoginPending() const { return pending_ != nullptr; }
  // The authorize page the pending login opened (the driver shows it).
  const std::string& PendingAuthorizeUrl() const;
  // Revokes the token on the network (when reachable) and forgets it here.
  void LogOut();

  // GET or POST of a graph path ("/me?fields=…", "me/photos").
  void Graph(const std::string& path, const std::string& method, const nlohmann::json& form, GraphDone done);
  // The app request; `done` gets {"request", "to"}, {"cancelled":true} or an error.
  void AppRequest(const std::string& message, const std::vector<std::string>& to, const std::string& data,
                  const std::string& title, GraphDone done);
  // A photo post: multipart "image" (file name `fileName`) and "message".
  void PostPhoto(const std::string& png, const std::string& fileName, const std::string& message, GraphDone done);
  void ActivateApp();
  // A plain GET of a picture address; `done` gets the bytes (empty on failure).
  void Download(const std::string& url, std::function<void(const std::string& bytes)> done);

  // A user's profile picture on the network ("" without a network).
  std::string PictureUrl(const std::string& userId, int size) const;
  // Keeps a downloaded picture in the data folder's picture cache; its path,
  // or "" when it cannot be written.
  static std::string SavePicture(const std::string& userId, const std::string& png);

  // Set when the network refused the stored token (revoked or expired): the
  // login is over and the token forgotten.
  bool TokenRefused() const { return tokenRefused_; }
  std::function<void()> onTokenRefused;

  // For the driver's `state`.
  nlohmann::json Report() const;
  void Reset();  // tests

  static constexpr const char* kRedirectPath = "/quibbly/login";

 private:
  struct Pending;
  void Finish(LoginResult result);
  void OnRedirect(const std::string& target);
  void Exchange(const std::string& code);
  void Send(qe::net::HttpRequest r, GraphDone done);
  void Revoke(const std::string& token);

  std::string baseUrl_, appId_;
  std::filesystem::path dataDir_;
  qe::net::Poster poster_;
  SocialToken token_;
  bool initialized_ = false;
  std::unique_ptr<Pending> pending_;
  int activations_ = 0;
  bool tokenRefused_ = false;
};
