/*
 * Keeps the player's local progress and the game services in step. Wake starts it and Update
 * drives it each frame, signing in again after failures, lost sessions or a change from guest to
 * account. Each successful sign-in loads both scores and the achievements, and the larger score
 * wins on either side. Achievements reached while signed out wait in a queue in the settings store
 * and are replayed after the next load. Scores need no queue, because the local counters are
 * compared again at that point.
 */
#include "services/LeaderboardManager.h"

#include <algorithm>
#include <chrono>

#include "engine/Log.h"
#include "engine/SettingsStore.h"
#include "progress/Global.h"
#include "services/BackendManager.h"

LeaderboardManager* LeaderboardManager::instance = nullptr;

namespace {

void Note(const std::string& what) { qe::LogInfo("game services: " + what); }

// Stage 0, level 3 gives "Stage:0+Level3". These are stored keys, so a change of format would lose
// sight of the levels already marked.
std::string LevelKey(int stage, int level) {
  return "Stage:" + std::to_string(stage) + "+Level" + std::to_string(level);
}

}  // namespace

// The static object serves only until Wake has set another instance; one that is already set is
// kept.
LeaderboardManager& LeaderboardManager::Get() {
  static LeaderboardManager services;
  if (!instance) instance = &services;
  return *instance;
}

// The steady clock doesn't jump when the device's time is changed, so the sign-in pause keeps its
// length. The hook replaces it altogether.
double LeaderboardManager::Now() const {
  if (hooks.now) return hooks.now();
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void LeaderboardManager::Wake() {
  instance = this;
  woken_ = true;
  // Has to come before SignIn, since the client isn't reachable until it is activated.
  GameServicesClient::Get().Activate(true);
  SignIn();
  MigrateSoloCounter();
}

void LeaderboardManager::SignIn() {
  GameServicesClient& client = GameServicesClient::Get();
  // Without a network the next try waits only for the network to come back.
  nextSignInAt_ = client.Reachable() ? Now() + kSignInPause : 0;
  // An existing session is reused: the loads run again without another sign-in request.
  if (client.IsSignedIn()) return OnSignIn(true);
  client.SignIn([this](bool ok) { OnSignIn(ok); });
}

void LeaderboardManager::Update() {
  if (!woken_) return;
  GameServicesClient& client = GameServicesClient::Get();
  // Nothing is decided while a sign-in is under way; its answer settles the state first.
  if (client.IsSigningIn()) return;
  const std::string& backend = BackendManager::Get().sessionToken();
  // A guest who logged in: sign in again with the account, taking the
  // guest's records along.
  if (client.IsSignedIn() && !backend.empty() && !client.SignedInAs(backend)) {
    // Signs the guest out first, as SignIn would otherwise take the shortcut for a player already
    // signed in. Late answers to the guest's requests are dropped along with it.
    client.Reset();
    return SignIn();
  }
  if (!client.IsSignedIn() && client.Reachable() && Now() >= nextSignInAt_) SignIn();
}

void LeaderboardManager::MigrateSoloCounter() {
  qe::SettingsStore* store = Global::Store();
  // Runs once per settings store; the marker written below stops every later call. With no store
  // it does nothing and can run at a later Wake.
  if (!store || store->HasKey(kMigratedKey)) return;
  Global::EnsureLoaded();
  store->SetString(kMigratedKey, "Set");
  int sum = 0;
  for (int i = 0; i < Global::MAX_STAGES; ++i) {
    const int n = Global::levelNumber[i];
    // A levelNumber of 4 marks levels 1 to 3 and adds 3 to the sum. With 0 or 1 nothing is marked,
    // and the check below keeps a 0 from taking one off the sum.
    for (int j = 1; j < n; ++j) store->SetInt(LevelKey(i, j), 1);
    if (n - 1 > 0) sum += n - 1;
  }
  store->SetInt(kSoloCounterKey, sum);
  store->Save();
  Note("solo counter set to " + std::to_string(sum) + " from the progress");
}

void LeaderboardManager::OnSignIn(bool ok) {
  // A screen asked for while signed out opens once the sign-in it started succeeds.
  std::function<void()> open = ok ? pendingScreen_ : nullptr;
  // Cleared on failure as well, so a later background sign-in doesn't open a screen the player
  // asked for long before.
  pendingScreen_ = nullptr;
  if (!ok) {
    Note("sign-in failed");
    return;
  }
  Note("signed in");
  nextSignInAt_ = 0;  // a session that ends later is replaced at once
  if (open) open();
  GameServicesClient& client = GameServicesClient::Get();
  client.LoadScores(LeaderboardSoloLevels, [this](bool loaded, GameServicesClient::Score s) {
    if (loaded) ReconcileSolo(s);
    else Note("solo score load failed");
  });
  LoadMultiplayer();
  client.LoadAchievements([this](bool loaded, std::vector<GameServicesClient::Achievement> all) {
    if (loaded) OnAchievements(std::move(all));
    else Note("achievement load failed");
  });
}

// The larger value wins. Local 12 against remote 9 reports 12 to the services; local 9 against
// remote 12 stores 12; equal values do nothing.
void LeaderboardManager::ReconcileSolo(const GameServicesClient::Score& remote) {
  qe::SettingsStore* store = Global::Store();
  if (!store) return;
  const long long local = store->GetInt(kSoloCounterKey, 0);
  if (remote.value < local) ReportScore(local, LeaderboardSoloLevels);
  if (local < remote.value) {
    store->SetInt(kSoloCounterKey, int(remote.value));
    store->Save();
  }
}

void LeaderboardManager::LoadMultiplayer() {
  GameServicesClient::Get().LoadScores(LeaderboardMultiplayerWins, [this](bool loaded, GameServicesClient::Score s) {
    if (loaded) ReconcileMultiplayer(s);
    else Note("multiplayer score load failed");
  });
}

void LeaderboardManager::ReconcileMultiplayer(const GameServicesClient::Score& remote) {
  if (qe::SettingsStore* store = Global::Store()) {
    const long long local = store->GetInt(kWinsKey, 0);
    if (remote.value < local) ReportScore(local, LeaderboardMultiplayerWins);
    if (local < remote.value) {
      store->SetInt(kWinsKey, int(remote.value));
      // Games played never fall below games won.
      if (store->GetInt(kPlayedKey, 0) < remote.value) store->SetInt(kPlayedKey, int(remote.value));
      store->Save();
    }
  }
  // Taken even when there is no settings store, since the rank is kept only in memory.
  _playerRank = remote.rank;
  if (rankCallback) {
    // Moved out and cleared before the call, so it runs once and may itself call loadScores
    // without its new callback being wiped. When a load fails, the callback stays for the next one
    // that succeeds.
    auto callback = std::move(rankCallback);
    rankCallback = nullptr;
    callback();
  }
}

// The queue key goes before the replay, so an id that has to wait again
// (the network went meanwhile) is queued anew instead of deleted with it.
void LeaderboardManager::OnAchievements(std::vector<GameServicesClient::Achievement> loaded) {
  // An empty list leaves the achievements known so far in place.
  if (!loaded.empty()) {
    achievementsIDS.clear();
    for (auto& a : loaded) achievementsIDS.push_back({a.id, a.completed});
  }
  qe::SettingsStore* store = Global::Store();
  if (!store || !store->HasKey(kOfflineQueueKey)) return;
  const std::vector<std::string> queued = QueuedAchievements();
  store->DeleteKey(kOfflineQueueKey);
  store->Save();
  // Only ids the services list as not completed are reported; the others leave the queue with the
  // deleted key.
  for (const std::string& id : queued)
    for (const AchievementDescription& a : std::vector<AchievementDescription>(achievementsIDS))
      if (a.id == id && !a.completed) ReportAchievement(id);
}

// An id that isn't in the list counts as not completed, so it does get reported.
bool LeaderboardManager::Completed(const std::string& id) const {
  return std::any_of(achievementsIDS.begin(), achievementsIDS.end(),
                     [&](const AchievementDescription& a) { return a.id == id && a.completed; });
}

void LeaderboardManager::ReportScore(long long score, const std::string& pLeaderboardID) {
  GameServicesClient& client = GameServicesClient::Get();
  if (!client.IsSignedIn() || !client.Reachable()) {
    qe::Log(qe::LogLevel::Debug, "game services: signed out or offline, score " + std::to_string(score) + " for " +
                                     pLeaderboardID + " not sent");
    return;
  }
  // Records what was sent, for Report; it doesn't mean the services accepted it.
  sentScores_.push_back({{"board", pLeaderboardID}, {"score", score}});
  client.ReportScore(score, pLeaderboardID, [](bool) {});
}

std::vector<std::string> LeaderboardManager::QueuedAchievements() {
  std::vector<std::string> ids;
  qe::SettingsStore* store = Global::Store();
  // The key is checked first because splitting an empty string would give one empty id, not none.
  if (!store || !store->HasKey(kOfflineQueueKey)) return ids;
  std::string all = store->GetString(kOfflineQueueKey);
  for (size_t start = 0;;) {
    size_t end = all.find('$', start);
    // "a$b" gives "a" and "b". For the last id end is npos, and substr cuts the oversized length
    // down to what is left of the string.
    ids.push_back(all.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return ids;
}

// An achievement whose condition holds is reported after every level, so the
// queue keeps each id once instead of growing by one entry per level; and one
// the services already hold as completed is not sent again.
void LeaderboardManager::ReportAchievement(const std::string& pAchievementID) {
  GameServicesClient& client = GameServicesClient::Get();
  if (client.IsSignedIn() && client.Reachable()) {
    if (Completed(pAchievementID)) return;
    sentAchievements_.push_back(pAchievementID);
    // Marked completed only once the services confirm it, so a failed report is simply sent again
    // the next time the condition holds.
    client.ReportProgress(pAchievementID, 100.0, [this, pAchievementID](bool completed) {
      if (!completed) return;
      for (AchievementDescription& a : achievementsIDS)
        if (a.id == pAchievementID) a.completed = true;
    });
    return;
  }
  qe::SettingsStore* store = Global::Store();
  if (!store) return;
  std::vector<std::string> queued = QueuedAchievements();
  if (std::find(queued.begin(), queued.end(), pAchievementID) != queued.end()) return;
  // The ids are joined with "$", which QueuedAchievements splits on, so an id must not contain
  // that character.
  std::string value = queued.empty() ? pAchievementID : store->GetString(kOfflineQueueKey) + "$" + pAchievementID;
  store->SetString(kOfflineQueueKey, value);
  store->Save();
  qe::Log(qe::LogLevel::Debug, "game services: signed out or offline, achievement " + pAchievementID + " queued");
}

// There is one callback slot: a new call replaces a callback still waiting.
void LeaderboardManager::loadScores(std::function<void()> pRankDelegate) {
  rankCallback = std::move(pRankDelegate);
  LoadMultiplayer();
}

void LeaderboardManager::ShowLeaderboard() {
  if (isSignedIn()) {
    if (hooks.showLeaderboards) hooks.showLeaderboards();
    return;
  }
  // Set before SignIn, because that can answer before it returns: with no network it fails at
  // once, and OnSignIn then has to find and clear the request.
  pendingScreen_ = hooks.showLeaderboards;
  SignIn();
}

void LeaderboardManager::ShowAchievement() {
  if (isSignedIn()) {
    if (hooks.showAchievements) hooks.showAchievements();
    return;
  }
  pendingScreen_ = hooks.showAchievements;
  SignIn();
}

void LeaderboardManager::RefreshAchievements(std::function<void()> done) {
  GameServicesClient::Get().LoadAchievements([this, done](bool loaded, std::vector<GameServicesClient::Achievement> all) {
    // On failure or an empty list, done isn't called and the present list stays.
    if (!loaded || all.empty()) return;
    achievementsIDS.clear();
    for (auto& a : all) achievementsIDS.push_back({a.id, a.completed});
    if (done) done();
  });
}

nlohmann::json LeaderboardManager::Report() const {
  nlohmann::json list = nlohmann::json::array();
  for (const auto& a : achievementsIDS) list.push_back({{"id", a.id}, {"completed", a.completed}});
  return {{"signedIn", isSignedIn()},
          {"playerId", GameServicesClient::Get().userId()},
          {"playerRank", _playerRank},
          {"achievements", list},
          {"queued", QueuedAchievements()},
          {"sentAchievements", sentAchievements_},
          {"sentScores", sentScores_}};
}

// Ends the session and stops Update until Wake is called again. The hooks and everything in the
// settings store stay, including the queue.
void LeaderboardManager::Reset() {
  GameServicesClient::Get().Reset();
  _playerRank = -1;
  achievementsIDS.clear();
  rankCallback = nullptr;
  pendingScreen_ = nullptr;
  woken_ = false;
  sentAchievements_.clear();
  // Set to an empty array rather than null, so Report shows an empty list.
  sentScores_ = nlohmann::json::array();
}
