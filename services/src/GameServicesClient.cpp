/*
 * Talks to the game services over HTTP: signs the player in, then loads and reports scores and
 * achievements. Configure and Activate have to come first, because nothing counts as reachable
 * before them. SignIn gets a guest session from the device identity and uses it alone or beside
 * the account's session; the load and report calls answer false at once until that has succeeded.
 * Requests go through Send, which adds the session, drops answers from before a Reset and notices
 * a session the server has ended.
 */
#include "services/GameServicesClient.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/SettingsStore.h"
#include "engine/net/Url.h"
#include "progress/Global.h"
#include "services/BackendManager.h"

namespace {

using nlohmann::json;

// The avatar number of a guest id "ING$n", or -1.
int GuestAvatar(const std::string& id) {
  // "ING$7" gives 7; "ING$" and "ING$x" make stoi throw and give -1, as does a number too large
  // for int.
  if (id.rfind("ING$", 0) != 0) return -1;
  try {
    return std::stoi(id.substr(4));
  } catch (const std::exception&) {
    return -1;
  }
}

}  // namespace

GameServicesClient& GameServicesClient::Get() {
  static GameServicesClient client;
  return client;
}

// Trailing slashes go because the request paths begin with one. The Reset at the end keeps a
// session of the former server from being sent to the new one.
void GameServicesClient::Configure(std::string baseUrl, std::string titleId, qe::net::Poster poster) {
  while (!baseUrl.empty() && baseUrl.back() == '/') baseUrl.pop_back();
  baseUrl_ = std::move(baseUrl);
  std::optional<qe::net::Url> u = qe::net::Url::Parse(baseUrl_);
  loopback_ = u && u->IsLoopback();
  titleId_ = std::move(titleId);
  poster_ = std::move(poster);
  Reset();
}

void GameServicesClient::Activate(bool debugLog) {
  active_ = true;
  debugLog_ = debugLog;
}

void GameServicesClient::Reset() {
  // Requests still under way carry the old number, so Send drops their answers and their done
  // callbacks never run. That is why signingIn_ is cleared here and not left to the sign-in's own
  // callback.
  ++epoch_;
  signedIn_ = signingIn_ = false;
  session_.clear();
  backendSession_.clear();
  guestSession_.clear();
  userId_.clear();
}

void GameServicesClient::Log(const std::string& line) const {
  if (debugLog_) qe::Log(qe::LogLevel::Debug, "game services: " + line);
}

bool GameServicesClient::Reachable() const {
  if (baseUrl_.empty() || !poster_ || !active_) return false;
  const qe::Platform& p = qe::Platform::Get();
  // A forced network state wins over both the loopback rule and the real network.
  if (auto forced = p.forcedNetwork()) return *forced;
  return loopback_ || p.IsNetworkReachable();  // a server on this machine needs no network
}

void GameServicesClient::Send(const std::string& method, const std::string& path, const json& body, Done done) {
  qe::net::HttpRequest r;
  r.method = method;
  r.url = baseUrl_ + path;
  if (!session_.empty()) r.headers.emplace_back("Authorization", "Bearer " + session_);
  if (!body.is_null()) r.body = body.dump();
  // Only reads are retried: a POST whose answer got lost may already have taken effect.
  if (method == "GET") r.retryDelays = {0.5, 1};
  Log(method + " " + path + (r.body.empty() ? "" : " " + r.body));
  const int epoch = epoch_;
  qe::net::Http::Send(std::move(r), poster_, [this, epoch, path, done = std::move(done)](qe::net::HttpResponse res) {
    if (epoch != epoch_) return;
    // The false turns parse exceptions off. A body that isn't JSON becomes null, which the readers
    // answer with nullopt, so callers need no handling of their own.
    json j = json::parse(res.body, nullptr, false);
    if (j.is_discarded()) j = json();
    Log(path + " → " + std::to_string(res.status) + (res.error.empty() ? "" : " " + res.error));
    // The session ended on the server (expired or revoked): signed out until
    // the next sign-in, which starts from a fresh device session.
    if (res.status == 401) {
      signedIn_ = false;
      // Without this the next sign-in would reuse the cached guest session and could be refused
      // again.
      guestSession_.clear();
    }
    done(res, j);
  });
}

// The guest's session from the device identity, with the name and avatar the
// player goes by, so leaderboards show them.
void GameServicesClient::GuestSession(std::function<void(std::string)> done) {
  // With a cached session, done runs before this function returns.
  if (!guestSession_.empty()) return done(guestSession_);
  json body = {{"titleId", titleId_}, {"deviceId", qe::Platform::Get().DeviceIdentifier()}};
  if (qe::SettingsStore* store = Global::Store()) {
    std::string name = store->GetString("UserName");
    if (!name.empty() && name.size() <= 32) body["name"] = name;
    int avatar = GuestAvatar(store->GetString("Userid"));
    if (avatar >= 0) body["avatar"] = avatar;
  }
  // Send reads session_ while it is being called, so emptying it makes the device request go out
  // without an Authorization header. The callback puts the old value back before anything else
  // uses it.
  const std::string keep = session_;
  session_.clear();
  Send("POST", "/v1/auth/device", body, [this, keep, done](const qe::net::HttpResponse& r, const json& j) {
    session_ = keep;
    // On failure guestSession_ stays empty and done gets an empty string, which SignIn takes as
    // having no guest session.
    if (r.ok() && j.is_object() && j.contains("session") && j["session"].is_string())
      guestSession_ = j["session"].get<std::string>();
    done(guestSession_);
  });
}

void GameServicesClient::SignIn(std::function<void(bool)> done) {
  if (!Reachable()) return done(false);
  // A second caller hears false at once, while the attempt already running goes on and answers its
  // own caller.
  if (signingIn_) return done(false);
  signingIn_ = true;
  // Read once and carried through both requests, so backendSession_ names the account the sign-in
  // was made with, even if the player logs in to another one meanwhile.
  const std::string backend = BackendManager::Get().sessionToken();
  GuestSession([this, backend, done](std::string guest) {
    // The account's session goes first; the guest's serves only when there is none. With both, the
    // guest's travels in the body as deviceSession, so the server can tell whose records to join.
    const std::string token = backend.empty() ? guest : backend;
    if (token.empty()) {
      signingIn_ = false;
      qe::LogWarning("game services: sign-in failed (no session)");
      return done(false);
    }
    json body = json::object();
    if (!backend.empty() && !guest.empty()) body["deviceSession"] = guest;
    session_ = token;
    Send("POST", "/gs/v1/signin", body, [this, backend, done](const qe::net::HttpResponse& r, const json& j) {
      signingIn_ = false;
      const auto answer = r.ok() ? GameServicesAnswers::ReadSignIn(j) : std::nullopt;
      if (!answer) {
        session_.clear();
        qe::LogWarning("game services: sign-in failed (" + std::to_string(r.status) + " " + r.error + ")");
        return done(false);
      }
      signedIn_ = true;
      backendSession_ = backend;
      userId_ = answer->playerId;
      Log("signed in as " + userId_ + (answer->moved > 0 ? ", the guest's records joined" : ""));
      done(true);
    });
  });
}

void GameServicesClient::LoadScores(const std::string& board, std::function<void(bool, Score)> done) {
  if (!signedIn_ || !Reachable()) return done(false, {});
  Send("GET", "/gs/v1/leaderboards/" + board + "/me", nullptr, [done](const qe::net::HttpResponse& r, const json& j) {
    // No score on this board yet counts as loaded, with a default Score, so the caller can go on
    // to compare it with the local one.
    if (r.status == 404) return done(true, {});
    const auto score = r.ok() ? GameServicesAnswers::ReadScore(j) : std::nullopt;
    if (!score) return done(false, {});
    done(true, *score);
  });
}

void GameServicesClient::LoadAchievements(std::function<void(bool, std::vector<Achievement>)> done) {
  if (!signedIn_ || !Reachable()) return done(false, {});
  Send("GET", "/gs/v1/achievements", nullptr, [done](const qe::net::HttpResponse& r, const json& j) {
    auto all = r.ok() ? GameServicesAnswers::ReadAchievements(j) : std::nullopt;
    if (!all) return done(false, {});
    done(true, std::move(*all));
  });
}

void GameServicesClient::ReportScore(long long value, const std::string& board, std::function<void(bool)> done) {
  if (!signedIn_ || !Reachable()) return done(false);
  Send("POST", "/gs/v1/leaderboards/" + board, {{"score", value}},
       [done](const qe::net::HttpResponse& r, const json&) { done(r.ok()); });
}

void GameServicesClient::ReportProgress(const std::string& id, double percent, std::function<void(bool)> done) {
  if (!signedIn_ || !Reachable()) return done(false);
  // A good status isn't enough: done gets true only if the answer says the achievement is
  // completed.
  Send("POST", "/gs/v1/achievements/" + id + "/progress", {{"percent", percent}},
       [done](const qe::net::HttpResponse& r, const json& j) { done(r.ok() && GameServicesAnswers::ReadCompleted(j)); });
}

void GameServicesClient::LoadBoard(const std::string& board, const std::string& view, int limit,
                                   std::function<void(bool, json)> done) {
  if (!signedIn_ || !Reachable()) return done(false, nullptr);
  Send("GET", "/gs/v1/leaderboards/" + board + "?view=" + view + "&limit=" + std::to_string(limit), nullptr,
       [done, limit](const qe::net::HttpResponse& r, const json& j) {
         // A negative limit becomes 0 rows; cast directly to size_t it would turn into a huge
         // number.
         auto page = r.ok() ? GameServicesAnswers::ReadBoardPage(j, size_t(std::max(limit, 0))) : std::nullopt;
         if (!page) return done(false, nullptr);
         done(true, std::move(*page));
       });
}
