/*
 * Talks to the social network over HTTP and holds the player's login. LogIn opens the browser on
 * an authorize page and waits on a loopback port; OnRedirect reads the answer, Exchange trades its
 * code for a token, and Finish ends the attempt and reports it. API calls build a request and pass
 * it to Send, which adds the token and notices when the network refuses it. Configure must come
 * first, since it supplies the base URL, the poster and the stored token; with an empty base URL
 * logins and API calls end in an error without touching the network.
 */
#include "services/SocialClient.h"

#include <sodium.h>

#include <fstream>

#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/net/LoopbackListener.h"
#include "engine/net/Url.h"
#include "services/SocialAnswers.h"

using nlohmann::json;
using qe::net::Url;

namespace {

std::string Base64Url(const unsigned char* bytes, size_t n) {
  std::string out(sodium_base64_ENCODED_LEN(n, sodium_base64_VARIANT_URLSAFE_NO_PADDING), '\0');
  sodium_bin2base64(out.data(), out.size(), bytes, n, sodium_base64_VARIANT_URLSAFE_NO_PADDING);
  // The encoded length counts a closing NUL that must not stay in the string: 32 bytes give 43
  // characters plus the NUL, so 44 shrinks to 43.
  out.resize(out.size() - 1);
  return out;
}

// Gives 43 characters from the URL-safe alphabet, so the result and its prefixes can go into a URL
// or a multipart boundary unescaped.
std::string RandomText() {
  unsigned char bytes[32];
  randombytes_buf(bytes, sizeof bytes);
  return Base64Url(bytes, sizeof bytes);
}

// The hash runs over the verifier's text, not over the random bytes behind it, because the text is
// what the server receives later and hashes to compare.
std::string Challenge(const std::string& verifier) {
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(verifier.data()), verifier.size());
  return Base64Url(digest, sizeof digest);
}

constexpr const char* kDonePage =
    "<!doctype html><html><head><meta charset=\"utf-8\"><title>Quibbly</title><style>body{font-family:Quicksand,"
    "sans-serif;background:linear-gradient(160deg,#5b7fe0,#4a2c91);color:#fff;text-align:center;padding-top:18vh}"
    "h1{font-size:34px}</style></head><body><h1>All done!</h1><p>You can close this tab and go back to Quibbly."
    "</p></body></html>";

}  // namespace

// One login attempt, from LogIn to Finish. That pending_ is set is itself the sign that a login is
// running, and the attempt owns its listener.
struct SocialClient::Pending {
  std::vector<std::string> permissions;
  std::string verifier, state, redirect, url;
  LoginDone done;
  std::unique_ptr<qe::net::LoopbackListener> listener;
  // Set once a code has been sent off, so that a reloaded browser tab cannot start a second
  // exchange.
  bool exchanging = false;
};

SocialClient& SocialClient::Get() {
  static SocialClient client;
  return client;
}

// An empty baseUrl means no network: the stored token is not loaded and the client counts as
// logged out. The token is read last because it needs dataDir_ in place.
void SocialClient::Configure(std::string baseUrl, std::string appId, std::filesystem::path dataDir,
                             qe::net::Poster poster) {
  if (sodium_init() < 0) qe::LogWarning("social: libsodium did not start");
  baseUrl_ = std::move(baseUrl);
  appId_ = std::move(appId);
  dataDir_ = std::move(dataDir);
  poster_ = std::move(poster);
  token_ = baseUrl_.empty() ? SocialToken{} : SocialToken::Load(dataDir_);
}

void SocialClient::Init(std::function<void()> done) {
  // Set before the callback runs, so that done already sees an initialized client.
  initialized_ = true;
  if (done) done();
}

bool SocialClient::HasPermission(const std::string& p) const {
  return IsLoggedIn() && std::find(token_.permissions.begin(), token_.permissions.end(), p) != token_.permissions.end();
}

// The reference leads into the running attempt and must not be kept past its end; without one it
// is a lasting empty string.
const std::string& SocialClient::PendingAuthorizeUrl() const {
  static const std::string none;
  return pending_ ? pending_->url : none;
}

// Calls done through Finish: {true, ""} for a cancelled or denied login, {false, text} for a
// failure and {false, ""} for success. The two early failures call it before LogIn returns.
void SocialClient::LogIn(const std::vector<std::string>& permissions, LoginDone done) {
  if (pending_) Finish({true, ""});  // a second prompt replaces the first
  auto p = std::make_unique<Pending>();
  p->done = std::move(done);
  // Asks again for what is already granted, since the new token replaces the old one. With "a"
  // granted and "a", "b" wanted, the scope becomes "a,b".
  p->permissions = token_.permissions;
  for (const auto& perm : permissions)
    if (std::find(p->permissions.begin(), p->permissions.end(), perm) == p->permissions.end())
      p->permissions.push_back(perm);
  if (baseUrl_.empty()) {
    // Finish does nothing without a pending attempt, so the attempt must be stored first or done
    // would never hear of the failure.
    pending_ = std::move(p);
    return Finish({false, "no social network is configured"});
  }
  p->verifier = RandomText();
  p->state = RandomText().substr(0, 16);
  p->listener = std::make_unique<qe::net::LoopbackListener>(poster_, kDonePage,
                                                            [this](const std::string& t) { OnRedirect(t); });
  const uint16_t port = p->listener->Start();
  if (port == 0) {
    pending_ = std::move(p);
    return Finish({false, "no port for the login's answer"});
  }
  // Kept in the attempt because the token request has to repeat the same redirect address, port
  // included.
  p->redirect = "http://127.0.0.1:" + std::to_string(port) + kRedirectPath;
  std::string scope;
  for (const auto& perm : p->permissions) scope += (scope.empty() ? "" : ",") + perm;
  // Only the challenge goes through the browser; the verifier stays here until Exchange. State and
  // challenge are URL-safe already and need no encoding.
  p->url = baseUrl_ + "/social/oauth/authorize?response_type=code&client_id=" + Url::Encode(appId_) +
           "&redirect_uri=" + Url::Encode(p->redirect) + "&scope=" + Url::Encode(scope) + "&state=" + p->state +
           "&code_challenge=" + Challenge(p->verifier) + "&code_challenge_method=S256";
  // Stored before the browser opens, because OnRedirect ignores answers while nothing is pending.
  pending_ = std::move(p);
  qe::LogInfo("social: login in the browser at " + pending_->url);
  // A browser that does not open leaves the login pending: the address can still be opened by hand
  // and the listener still waits.
  if (!openBrowser || !openBrowser(pending_->url)) qe::LogWarning("social: the browser could not be opened");
}

void SocialClient::CancelLogIn() {
  if (pending_) Finish({true, ""});
}

void SocialClient::Finish(LoginResult result) {
  if (!pending_) return;
  // Taken out of pending_ before done runs, so that done may start another login without this one
  // being finished a second time.
  std::unique_ptr<Pending> p = std::move(pending_);
  if (p->listener) p->listener->Stop();
  if (!result.error.empty()) qe::LogWarning("social: login failed: " + result.error);
  if (p->done) p->done(result);
}

void SocialClient::OnRedirect(const std::string& target) {
  if (!pending_ || pending_->exchanging) return;
  using Kind = SocialAnswers::LoginRedirect::Kind;
  const SocialAnswers::LoginRedirect r = SocialAnswers::ReadRedirect(target, kRedirectPath, pending_->state);
  switch (r.kind) {
    // A request for some other path is not the answer; the login goes on waiting.
    case Kind::Other: return;
    case Kind::Mismatch: return Finish({false, "the login's answer does not match its request"});
    case Kind::Denied: return Finish({true, ""});
    case Kind::Failed: return Finish({false, r.text});
    case Kind::NoCode: return Finish({false, "the login's answer holds no code"});
    case Kind::Code: return Exchange(r.text);
  }
}

// Needs a pending attempt, whose verifier and redirect prove that the code belongs to this login.
void SocialClient::Exchange(const std::string& code) {
  pending_->exchanging = true;
  qe::net::HttpRequest r;
  r.method = "POST";
  r.url = baseUrl_ + "/social/v1/oauth/token";
  r.body = json{{"grant_type", "authorization_code"},
                {"client_id", appId_},
                {"code", code},
                {"code_verifier", pending_->verifier},
                {"redirect_uri", pending_->redirect}}
               .dump();
  qe::net::Http::Send(std::move(r), poster_, [this](qe::net::HttpResponse res) {
    if (!pending_) return;
    // A body that is not JSON ends up as "no token" as well, because ReadToken finds no members in
    // a discarded value.
    std::optional<SocialToken> read = res.ok() ? SocialAnswers::ReadToken(json::parse(res.body, nullptr, false)) : std::nullopt;
    if (!read)
      return Finish({false, res.error.empty() ? "the network refused the login (" + std::to_string(res.status) + ")"
                                              : res.error});
    SocialToken t = std::move(*read);
    // A token replaced by a new login (more permissions) is revoked, so no
    // live token is left behind.
    if (!token_.accessToken.empty() && token_.accessToken != t.accessToken) Revoke(token_.accessToken);
    // Stored and saved before Finish, so that done already finds the player logged in.
    token_ = std::move(t);
    token_.Save(dataDir_);
    Finish({false, ""});
  });
}

// Works on the given token, not on token_, so it can serve a login that is being replaced. The
// outcome is only logged; no caller waits for it.
void SocialClient::Revoke(const std::string& token) {
  if (token.empty() || baseUrl_.empty()) return;
  qe::net::HttpRequest r;
  r.method = "DELETE";
  r.url = baseUrl_ + "/social/v1/oauth/token";
  r.headers = {{"Authorization", "Bearer " + token}};
  r.retryDelays = {0.5, 1, 2};  // revoking twice is harmless
  qe::net::Http::Send(std::move(r), poster_, [](qe::net::HttpResponse res) {
    if (!res.ok()) qe::LogWarning("social: a token was not revoked (" + std::to_string(res.status) + ")");
  });
}

// The revoke goes first because it needs the token that the next line clears. The local login is
// gone even if the network cannot be reached.
void SocialClient::LogOut() {
  Revoke(token_.accessToken);
  token_ = SocialToken{};
  SocialToken::Remove(dataDir_);
}

void SocialClient::Send(qe::net::HttpRequest r, GraphDone done) {
  if (baseUrl_.empty()) {
    if (done) done("no social network is configured", json());
    return;
  }
  // Remembers which token the request used. If A is replaced by B while the request is under way,
  // a refusal of A must not throw away B.
  const std::string sentWith = token_.accessToken;
  if (IsLoggedIn()) r.headers.emplace_back("Authorization", "Bearer " + token_.accessToken);
  qe::net::Http::Send(std::move(r), poster_, [this, sentWith, done = std::move(done)](qe::net::HttpResponse res) {
    const json j = json::parse(res.body, nullptr, false);
    const bool refused = SocialAnswers::TokenRefused(res.status, j);
    // The first refusal empties token_, so later refusals of the same token no longer match: three
    // requests refused together call onTokenRefused once.
    if (refused && !sentWith.empty() && sentWith == token_.accessToken) {
      qe::LogWarning("social: the network no longer accepts the stored login; it is forgotten");
      token_ = SocialToken{};
      SocialToken::Remove(dataDir_);
      tokenRefused_ = true;
      // Called after the token is cleared, so the handler sees a logged-out client, and before the
      // request's own done.
      if (onTokenRefused) onTokenRefused();
    }
    if (!done) return;
    // A good status with a body that is not JSON counts as a failure; without a transport error it
    // is reported as "error 200".
    if (res.ok() && !j.is_discarded()) return done("", j);
    done(SocialAnswers::Describe(res.status, res.error, j), json());
  });
}

// The path may come with or without its leading slash. The form is sent for POST only, null as
// "{}".
void SocialClient::Graph(const std::string& path, const std::string& method, const json& form, GraphDone done) {
  qe::net::HttpRequest r;
  r.method = method;
  r.url = baseUrl_ + "/social/v1/graph" + (path.empty() || path[0] != '/' ? "/" : "") + path;
  if (method == "POST") r.body = form.is_null() ? "{}" : form.dump();
  // Only GET is retried, since repeating a POST could carry out its action twice.
  if (method == "GET") r.retryDelays = {0.5, 1};
  Send(std::move(r), std::move(done));
}

void SocialClient::AppRequest(const std::string& message, const std::vector<std::string>& to, const std::string& data,
                              const std::string& title, GraphDone done) {
  qe::net::HttpRequest r;
  r.method = "POST";
  r.url = baseUrl_ + "/social/v1/apprequests";
  r.body = json{{"message", message}, {"to", to}, {"filters", nullptr}, {"exclude_ids", nullptr},
                {"max_recipients", nullptr}, {"data", data}, {"title", title}}
               .dump();
  Send(std::move(r), std::move(done));
}

void SocialClient::PostPhoto(const std::string& png, const std::string& fileName, const std::string& message,
                             GraphDone done) {
  // Random, so that the boundary practically cannot occur inside the picture's bytes and end that
  // part early.
  const std::string boundary = "quibbly-" + RandomText().substr(0, 24);
  qe::net::HttpRequest r;
  r.method = "POST";
  r.url = baseUrl_ + "/social/v1/graph/me/photos";
  r.headers = {{"Content-Type", "multipart/form-data; boundary=" + boundary}};
  // Each part opens with "--" and the boundary, and the last boundary also ends in "--". The line
  // breaks and the blank line after each part's headers belong to the format.
  r.body = "--" + boundary + "\r\nContent-Disposition: form-data; name=\"image\"; filename=\"" + fileName +
           "\"\r\nContent-Type: image/png\r\n\r\n" + png + "\r\n--" + boundary +
           "\r\nContent-Disposition: form-data; name=\"message\"\r\n\r\n" + message + "\r\n--" + boundary + "--\r\n";
  r.timeout = 30;
  Send(std::move(r), std::move(done));
}

void SocialClient::ActivateApp() {
  // Counts the calls, not the events that arrived.
  ++activations_;
  qe::net::HttpRequest r;
  r.method = "POST";
  r.url = baseUrl_ + "/social/v1/activities";
  r.body = json{{"event", "activate_app"}, {"client_id", appId_}}.dump();
  Send(std::move(r), [](const std::string& error, const json&) {
    if (!error.empty()) qe::LogInfo("social: app event not sent: " + error);
  });
}

// Goes around Send on purpose of its address: url may point to any host, and the player's token
// must not travel there. A failure gives done an empty string.
void SocialClient::Download(const std::string& url, std::function<void(const std::string&)> done) {
  qe::net::HttpRequest r;
  r.url = url;
  r.retryDelays = {0.5};
  qe::net::Http::Send(std::move(r), poster_, [done = std::move(done)](qe::net::HttpResponse res) {
    done(res.ok() ? res.body : std::string());
  });
}

std::string SocialClient::PictureUrl(const std::string& userId, int size) const {
  // Only ids made of digits are accepted, so the id can stand in the path unescaped; anything else
  // gives an empty address.
  if (baseUrl_.empty() || userId.empty() || userId.find_first_not_of("0123456789") != std::string::npos) return "";
  const std::string s = std::to_string(size);
  return baseUrl_ + "/social/v1/picture/" + userId + "?width=" + s + "&height=" + s;
}

std::string SocialClient::SavePicture(const std::string& userId, const std::string& png) {
  std::error_code ec;
  const auto& data = qe::Platform::Get().dataDir;
  const auto dir = data.empty() ? std::filesystem::temp_directory_path(ec) / "quibbly-pictures" : data / "pictures";
  std::filesystem::create_directories(dir, ec);
  std::string safe;
  // Anything but letters and digits becomes '_', which keeps the file inside dir: "a/b" is saved
  // as "a_b.png". Ids that differ only in such characters share a file.
  for (char c : userId) safe.push_back(std::isalnum(static_cast<unsigned char>(c)) ? c : '_');
  const auto file = dir / (safe + ".png");
  std::ofstream out(file, std::ios::binary);
  out.write(png.data(), std::streamsize(png.size()));
  // Errors from creating the folder are not checked above, because a missing folder shows here as
  // a stream that did not open.
  if (!out) {
    qe::LogWarning("social: cannot keep a picture in " + dir.string());
    return "";
  }
  return file.string();
}

json SocialClient::Report() const {
  return {{"initialized", initialized_},
          {"loggedIn", IsLoggedIn()},
          {"socialId", token_.userId},
          {"permissions", token_.permissions},
          {"loginPending", pending_ != nullptr},
          {"authorizeUrl", PendingAuthorizeUrl()},
          {"activations", activations_},
          {"tokenRefused", tokenRefused_}};
}

// Drops a running login without calling its done. The configuration and the saved token file stay,
// so a later Configure can load that login again.
void SocialClient::Reset() {
  pending_.reset();
  token_ = SocialToken{};
  initialized_ = false;
  activations_ = 0;
  tokenRefused_ = false;
  onTokenRefused = nullptr;
}
