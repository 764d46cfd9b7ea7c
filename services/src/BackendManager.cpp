/*
 * Signs the player in and keeps coins and progress in step with a server, while the game can go on
 * offline. Update drives the retries in a fixed order: sign-in, then the coin sync, then queued
 * operations, progress merges and unsent records. Coin changes are stored in pending_ before they
 * are sent, and the coins shown are the server's last known balance plus what still waits there.
 * Answers arrive through Send, which drops those of an earlier session by comparing
 * session_epoch_. A 401 leads to Unauthorized, which keeps the queue and lets Update sign in
 * again.
 */
#include "services/BackendManager.h"

#include <chrono>
#include <limits>

#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/SettingsStore.h"
#include "engine/net/Url.h"
#include "progress/Global.h"
#include "services/BackendAnswers.h"
#include "services/BackendRules.h"

BackendManager* BackendManager::instance = nullptr;
std::string BackendManager::BackendTitleId;
std::string BackendManager::BackendId;

namespace {

// Reads and wallet operations (which carry an opId) may be sent again.
const std::vector<double> kIdempotentRetries = {0.5, 1, 2};
// The start scene waits for the inventory at most about 15 s, then plays offline.
const std::vector<double> kInventoryRetries = {0.5, 1, 2, 4, 8};

void Note(const std::string& what) { qe::LogInfo("backend: " + what); }

std::string Describe(const qe::net::HttpResponse& r, const nlohmann::json& j) {
  return BackendAnswers::Describe(r.status, r.error, j);
}

// "+5" or "-10": an operation as the log shows it.
std::string Signed(const PendingCoinOp& op) {
  return (op.spend ? "-" : "+") + std::to_string(op.amount);
}

qe::SettingsStore* Store() { return Global::Store(); }

}  // namespace

BackendManager& BackendManager::Get() {
  static BackendManager backend;
  // An instance that was set beforehand wins over the static one.
  if (!instance) instance = &backend;
  return *instance;
}

// The paths given to Send begin with a slash, so one left at the end here would be doubled.
void BackendManager::Configure(std::string baseUrl, std::string titleId, qe::net::Poster poster) {
  while (!baseUrl.empty() && baseUrl.back() == '/') baseUrl.pop_back();
  baseUrl_ = std::move(baseUrl);
  std::optional<qe::net::Url> u = qe::net::Url::Parse(baseUrl_);
  loopback_ = u && u->IsLoopback();
  BackendTitleId = std::move(titleId);
  poster_ = std::move(poster);
  configured_ = true;
  // Operations left from an earlier run must be back in the queue before the first coin sync,
  // which subtracts their sum from the local coins.
  if (qe::SettingsStore* s = Store()) pending_.Load(*s);
}

void BackendManager::Reset() {
  const int epoch = session_epoch_ + 1;  // answers still on their way are ignored
  *this = BackendManager();
  // The assignment above put the counter back to its starting value. Restoring the raised one is
  // what makes callbacks from before the reset fail the comparison in Send.
  session_epoch_ = epoch;
  BackendId.clear();
}

double BackendManager::Now() const {
  if (hooks.now) return hooks.now();
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

bool BackendManager::Reachable() const {
  if (baseUrl_.empty() || !poster_) return false;
  const qe::Platform& p = qe::Platform::Get();
  // A forced network state overrides the loopback rule as well as the real interface check.
  if (auto forced = p.forcedNetwork()) return *forced;
  // A server on this machine needs no network interface.
  return loopback_ || p.IsNetworkReachable();
}

void BackendManager::Send(const std::string& method, const std::string& path, const nlohmann::json& body,
                          std::vector<double> retries, Done done) {
  qe::net::HttpRequest r;
  r.method = method;
  r.url = baseUrl_ + path;
  if (!session_.empty()) r.headers.emplace_back("Authorization", "Bearer " + session_);
  if (!body.is_null()) r.body = body.dump();
  r.retryDelays = std::move(retries);
  // Taken when the request is sent and compared when it is answered. For a dropped answer done
  // never runs, so whoever raises the epoch must also clear the in-flight flags, as Unauthorized
  // and SignOut do.
  int epoch = session_epoch_;
  qe::net::Http::Send(std::move(r), poster_, [this, epoch, done = std::move(done)](qe::net::HttpResponse res) {
    if (epoch != session_epoch_) return;  // signed out (or reset) meanwhile
    done(res, BackendAnswers::Parse(res.body));
  });
}

// ---- sign-in ------------------------------------------------------------

void BackendManager::LoginWithSocial(const std::string& accessToken) {
  // Remembered before the early returns, so that Update can sign in with it once the network is
  // back.
  if (!accessToken.empty()) socialToken_ = accessToken;
  if (signingIn_) return;
  if (accessToken.empty() || !Reachable()) {
    if (!accessToken.empty()) Note("offline; playing on the local progress");
    nextLoginAt_ = Now();  // Update signs in once the network is back
    ConnectingDone();
    return;
  }
  signingIn_ = true;
  nlohmann::json body = {{"titleId", BackendTitleId}, {"accessToken", accessToken}, {"createAccount", true}};
  // Send adds an Authorization header whenever session_ is set; a sign-in must not carry the old
  // session.
  session_.clear();
  // No retry delays are given: a failure sets nextLoginAt_, and Update starts a whole new attempt
  // after that time.
  Send("POST", "/v1/auth/social", body, {}, [this](const qe::net::HttpResponse& r, const nlohmann::json& j) {
    signingIn_ = false;
    if (auto signIn = r.ok() ? BackendAnswers::ReadSignIn(j) : std::nullopt) {
      OnSignedIn(*signIn);
      return;
    }
    qe::LogWarning("backend: sign-in failed (" + Describe(r, j) + "); playing offline");
    nextLoginAt_ = Now() + kLoginPause;
    ConnectingDone();
  });
}

void BackendManager::OnSignedIn(const BackendAnswers::SignIn& answer) {
  session_ = answer.session;
  BackendId = answer.playerId;
  signedIn_ = true;
  coinsSynced_ = false;
  // Accepted versions are never negative, so -1 lets the first balance of this session through,
  // whatever version an earlier session had reached.
  walletVersion_ = -1;
  Note("signed in as " + BackendId);
  GetUserData();
  GetUserInventory();
}

void BackendManager::Unauthorized() {
  // The session ended on the server (expired or revoked): sign in again with
  // the social token; what waits stays queued.
  Note("session refused; signing in again");
  signedIn_ = false;
  coinsSynced_ = false;
  session_.clear();
  // Several requests may be under way with the refused session. Raising the epoch drops their
  // answers, so a second 401 does not end the new session. An operation cut off this way is still
  // in pending_ and goes out again under the same opId.
  ++session_epoch_;
  opInFlight_ = syncing_ = false;
  nextLoginAt_ = Now();
}

void BackendManager::SignOut() {
  // The server forgets the session too, so a later player on this device can
  // never write to the account that logged out.
  if (signedIn_ && Reachable()) Send("POST", "/v1/auth/logout", nlohmann::json::object(), {}, [](auto&, auto&) {});
  // The logout request above has to be sent before session_ is cleared, because Send reads the
  // session for its header.
  ++session_epoch_;
  signedIn_ = signingIn_ = coinsSynced_ = syncing_ = opInFlight_ = false;
  session_.clear();
  socialToken_.clear();
  BackendId.clear();
  // Unsent records and queued coins belong to the account that is leaving; kept, they would be
  // sent under the next one. The emptied queue is saved as well, or Configure would load the old
  // one at the next start.
  levelsDirty_ = stagesDirty_ = false;
  pending_.Clear();
  SavePending();
}

void BackendManager::ConnectingDone() {
  if (connectingDone_) return;  // the game scene is loaded already
  connectingDone_ = true;
  if (hooks.connectingDone) hooks.connectingDone();
}

// ---- progress records -----------------------------------------------------

void BackendManager::GetUserData() {
  if (!signedIn_ || !Reachable()) return;
  mergePending_ = true;  // until an answer is merged, Update asks again
  // Infinity holds back Update's retry while this request is under way; a failure replaces it with
  // a real time.
  nextMergeAt_ = std::numeric_limits<double>::infinity();
  Send("GET", "/v1/userdata", nullptr, kIdempotentRetries, [this](const qe::net::HttpResponse& r, const nlohmann::json& j) {
    if (r.status == 401) return Unauthorized();
    if (!r.ok()) {
      qe::LogWarning("backend: reading the progress failed (" + Describe(r, j) + ")");
      nextMergeAt_ = Now() + kRetryPause;
      return;
    }
    mergePending_ = false;
    OnUserData(j);
  });
}

void BackendManager::OnUserData(const nlohmann::json& answer) {
  BackendRules::Records records = BackendAnswers::ReadUserData(answer);
  Global::EnsureLoaded();
  // The merge changes the Global arrays in place and returns the follow-up calls, so the local
  // data must be loaded first and the uploads below send the merged values.
  auto calls = BackendRules::MergeUserData(records, Global::levelNumber, Global::stageUnloacked);
  for (BackendRules::Call c : calls) {
    switch (c) {
      case BackendRules::Call::SetUserData: SetUserData(); break;
      case BackendRules::Call::SetStageData: SetStageData(); break;
      case BackendRules::Call::RemoveUserData: RemoveUserData(); break;
      case BackendRules::Call::SaveData: Global::SaveData(); break;
    }
  }
}

void BackendManager::SetUserData() {
  Global::EnsureLoaded();
  WriteRecords("Levels", {{"Levels", BackendRules::LevelsJson(Global::levelNumber)}}, nullptr);
}

void BackendManager::SetStageData() {
  Global::EnsureLoaded();
  WriteRecords("Stages", {{"Stages", BackendRules::StagesJson(Global::stageUnloacked)}}, nullptr);
}

void BackendManager::RemoveUserData() {
  Global::EnsureLoaded();
  // The new record and the removal of the old one travel in one request, so the server is not
  // asked to delete the value before it has its replacement.
  WriteRecords("Levels", {{"Levels", BackendRules::LevelsJson(Global::levelNumber)}}, {"Level"});
}

void BackendManager::WriteRecords(const std::string& what, nlohmann::json data, nlohmann::json remove) {
  bool& dirty = what == "Stages" ? stagesDirty_ : levelsDirty_;
  if (!signedIn_ || !Reachable()) {
    // Sent once signed in again; a player with no account has nothing to send.
    if (AccountExpected()) dirty = true;
    return;
  }
  // Cleared before sending. A 401 or a retryable failure sets it again, and Update then builds the
  // record afresh from Global instead of repeating this body. Other failures are only logged.
  dirty = false;
  nlohmann::json body = {{"data", std::move(data)}};
  if (!remove.is_null()) body["remove"] = std::move(remove);
  Send("POST", "/v1/userdata", body, {}, [this, what](const qe::net::HttpResponse& r, const nlohmann::json& j) {
    if (r.ok()) return;
    bool& dirty = what == "Stages" ? stagesDirty_ : levelsDirty_;
    if (r.status == 401) {
      dirty = true;
      return Unauthorized();
    }
    qe::LogWarning("backend: writing " + what + " failed (" + Describe(r, j) + ")");
    if (qe::net::Http::Retryable(r)) {
      dirty = true;
      nextWriteAt_ = Now() + kRetryPause;
    }
  });
}

// ---- coins ----------------------------------------------------------------

void BackendManager::GetUserInventory() {
  // syncing_ is shared with Reconcile, so a new inventory request cannot start while either step
  // is under way.
  if (!signedIn_ || syncing_) return;
  if (!Reachable()) {
    ConnectingDone();
    return;
  }
  syncing_ = true;
  Send("GET", "/v1/inventory", nullptr, kInventoryRetries, [this](const qe::net::HttpResponse& r, const nlohmann::json& j) {
    syncing_ = false;
    if (r.status == 401) {
      Unauthorized();
      return ConnectingDone();
    }
    auto inventory = r.ok() ? BackendAnswers::ReadInventory(j) : std::nullopt;
    if (!inventory) {
      qe::LogWarning("backend: no coin balance (" + Describe(r, j) + "); playing offline");
      nextSyncAt_ = Now() + kLoginPause;
      return ConnectingDone();
    }
    // Comes before ConnectingDone so that, when the server's balance is taken, the coins are
    // already updated as the hook fires.
    OnInventory(*inventory);
    ConnectingDone();
  });
}

void BackendManager::OnInventory(const BackendAnswers::Balance& inventory) {
  Global::EnsureLoaded();
  int remote = int(inventory.balance);
  // Operations still waiting are sent on their own after the sync; they are
  // not part of the balance the backend is asked to accept.
  int settled = Global::coins - pending_.Sum();
  BackendRules::CoinSync s = BackendRules::SyncCoins(remote, settled);
  if (!s.takeRemote) return Reconcile(s.localBalance);
  ApplyBalance(inventory);
  coinsSynced_ = true;
  Flush();
}

void BackendManager::Reconcile(int localBalance) {
  syncing_ = true;
  // The opId is made once per call, so the HTTP retries repeat it, while a later sync compares the
  // balances again and uses a new one.
  nlohmann::json body = {{"opId", BackendPendingOps::NewOpId()}, {"localBalance", localBalance}};
  Send("POST", "/v1/wallet/CN/reconcile", body, kIdempotentRetries,
       [this](const qe::net::HttpResponse& r, const nlohmann::json& j) {
         syncing_ = false;
         if (r.status == 401) return Unauthorized();
         auto balance = r.ok() ? BackendAnswers::ReadBalance(j) : std::nullopt;
         if (balance) ApplyBalance(*balance);
         if (!balance) {
           qe::LogWarning("backend: settling the coin balance failed (" + Describe(r, j) + ")");
           if (qe::net::Http::Retryable(r)) {
             nextSyncAt_ = Now() + kRetryPause;
             // coinsSynced_ stays false, so Update starts over from the inventory after the pause
             // and Flush sends nothing until then.
             return;
           }
           // Refused outright: the backend's balance stands.
           RefreshBalance();
         }
         coinsSynced_ = true;
         Flush();
       });
}

void BackendManager::RefreshBalance() {
  Send("GET", "/v1/inventory", nullptr, kIdempotentRetries, [this](const qe::net::HttpResponse& r, const nlohmann::json& j) {
    if (r.status == 401) return Unauthorized();
    if (auto inventory = r.ok() ? BackendAnswers::ReadInventory(j) : std::nullopt) ApplyBalance(*inventory);
  });
}

void BackendManager::ServerBalance(const nlohmann::json& wallet) {
  // Until the sync is settled, Global::coins is the local side of the comparison in OnInventory;
  // overwriting it here would lose that figure.
  if (!signedIn_ || !coinsSynced_) return;
  if (auto balance = BackendAnswers::ReadBalance(wallet)) ApplyBalance(*balance);
}

void BackendManager::ApplyBalance(const BackendAnswers::Balance& answer) {
  // An older answer (a late one, or a replayed operation's first answer) is
  // already part of the newer balance shown.
  if (answer.walletVersion > walletVersion_) {
    walletVersion_ = answer.walletVersion;
    serverBalance_ = answer.balance;
  }
  Global::EnsureLoaded();
  // The backend's balance, plus what it has not heard of yet.
  Global::coins = int(serverBalance_) + pending_.Sum();
  Global::SaveData();
  if (hooks.updateCoins) hooks.updateCoins();
}

void BackendManager::AddCoins(int coins, const std::string& reason, nlohmann::json context) {
  if (coins <= 0) return;
  PendingCoinOp op;
  op.amount = coins;
  op.reason = reason;
  op.context = context.is_object() ? std::move(context) : nlohmann::json::object();
  // Neither this method nor Enqueue changes Global::coins. The caller has to do so, since
  // OnInventory subtracts the waiting operations on the premise that they are already counted
  // there.
  Enqueue(std::move(op));
}

void BackendManager::RemoveCoins(int coins, const std::string& reason) {
  if (coins <= 0) return;
  PendingCoinOp op;
  op.spend = true;
  op.amount = coins;
  op.reason = reason;
  Enqueue(std::move(op));
}

void BackendManager::Enqueue(PendingCoinOp op) {
  // Without an expected account nothing is queued.
  if (!AccountExpected()) {
    Note("not signed in, " + op.reason + " " + Signed(op) + " coins stay on this device");
    return;
  }
  op.opId = BackendPendingOps::NewOpId();
  if (!pending_.Add(op)) {
    // The balance itself is still settled at the next sign-in.
    qe::LogWarning("backend: too many coin operations waiting; this one is settled at the next sign-in");
    return;
  }
  // Stored before sending, so an operation survives a restart and is repeated with the same opId.
  SavePending();
  Flush();
}

void BackendManager::SavePending() {
  if (qe::SettingsStore* s = Store()) pending_.Save(*s);
}

void BackendManager::Flush() {
  // One operation is under way at a time, in queue order, and none before the coin sync is done.
  // OnOpAnswer calls this again for the next one.
  if (opInFlight_ || !signedIn_ || !coinsSynced_ || pending_.empty() || !Reachable()) return;
  // A copy, because the queue can change before the answer arrives; the original stays queued
  // until OnOpAnswer removes it.
  PendingCoinOp op = *pending_.Front();
  nlohmann::json body = {{"opId", op.opId}, {"amount", op.amount}, {"reason", op.reason}};
  if (!op.spend) body["context"] = op.context;
  opInFlight_ = true;
  Send("POST", op.spend ? "/v1/wallet/CN/subtract" : "/v1/wallet/CN/add", body, kIdempotentRetries,
       [this, op](const qe::net::HttpResponse& r, const nlohmann::json& j) { OnOpAnswer(op, r, j); });
}

void BackendManager::OnOpAnswer(const PendingCoinOp& op, const qe::net::HttpResponse& r, const nlohmann::json& j) {
  opInFlight_ = false;
  if (r.status == 401) return Unauthorized();
  // No answer, a retryable status or a server error leaves the outcome open, so the operation
  // stays queued. Any other failure counts as final.
  if (!r.ok() && (r.status == 0 || qe::net::Http::Retryable(r) || r.status >= 500)) {
    // Kept, and tried again after a pause (or at the next sign-in).
    qe::LogWarning("backend: " + op.reason + " " + Signed(op) + " coins not sent yet (" +
                   Describe(r, j) + ")");
    nextFlushAt_ = Now() + kRetryPause;
    return;
  }
  // Must come before ApplyBalance, which adds what is still queued. If a spend of 10 left the
  // server at 90, an operation not yet removed would make the coins show 80.
  pending_.Remove(op.opId);
  SavePending();
  if (r.ok()) {
    if (auto balance = BackendAnswers::ReadBalance(j)) ApplyBalance(*balance);
    else RefreshBalance();
  } else {
    // Refused for good (not enough coins, an amount the reason does not allow):
    // the operation is dropped and the backend's balance stands.
    qe::LogWarning("backend: " + op.reason + " " + Signed(op) + " coins refused (" +
                   Describe(r, j) + ")");
    // A refusal for want of coins carries the balance in its error.
    auto carried = j.is_object() && j.contains("error") ? BackendAnswers::ReadBalance(j["error"]) : std::nullopt;
    if (carried) ApplyBalance(*carried);
    else RefreshBalance();
    // In addition to the balance applied now, another read is due after this pause; Update sees to
    // it and puts refreshAt_ back to -1, meaning none is due.
    if (op.reason == "match") refreshAt_ = Now() + kMatchSettlePause;
  }
  Flush();
}

// ---- every frame ----------------------------------------------------------

void BackendManager::Update() {
  if (!configured_ || baseUrl_.empty() || !Reachable()) return;
  double now = Now();
  if (!signedIn_) {
    if (!socialToken_.empty() && !signingIn_ && now >= nextLoginAt_) LoginWithSocial(socialToken_);
    return;
  }
  // Nothing further down runs until the coins are synced, so retries of the progress merge and of
  // unsent records wait for it too.
  if (!coinsSynced_) {
    if (!syncing_ && now >= nextSyncAt_) GetUserInventory();
    return;
  }
  if (mergePending_ && now >= nextMergeAt_) GetUserData();
  if (!opInFlight_ && !pending_.empty() && now >= nextFlushAt_) Flush();
  if (refreshAt_ >= 0 && now >= refreshAt_) {
    refreshAt_ = -1;
    RefreshBalance();
  }
  // Both kinds of record share one retry time, so a failure of either delays both.
  if ((levelsDirty_ || stagesDirty_) && now >= nextWriteAt_) {
    if (levelsDirty_) SetUserData();
    if (stagesDirty_) SetStageData();
  }
}

nlohmann::json BackendManager::Report() const {
  return {{"signedIn", signedIn_},
          {"playerId", BackendId},
          {"pendingOps", pending_.size()},
          {"coinsSynced", coinsSynced_},
          {"walletVersion", walletVersion_},
          {"server", baseUrl_}};
}
