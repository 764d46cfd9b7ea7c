#include "services/LeaderboardManager.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/SettingsStore.h"
#include "progress/Global.h"

LeaderboardManager* LeaderboardManager::instance = nullptr;

LeaderboardManager& LeaderboardManager::Get() {
  static LeaderboardManager services;
  if (!instance) instance = &services;
  return *instance;
}

void LeaderboardManager::ReportScore(long long score, const std::string& pLeaderboardID) {
  if (!signedIn_ || !qe::Platform::Get().IsNetworkReachable()) {
    qe::Log(qe::LogLevel::Debug, "game services: signed out or offline, score " + std::to_string(score) +
                                     " for " + pLeaderboardID + " not sent");
    return;
  }
  qe::Log(qe::LogLevel::Debug, "game services: score " + std::to_string(score) + " for " + pLeaderboardID);
}

std::vector<std::string> LeaderboardManager::QueuedAchievements() {
  std::vector<std::string> ids;
  qe::SettingsStore* store = Global::Store();
  if (!store || !store->HasKey(kOfflineQueueKey)) return ids;
  std::string all = store->GetString(kOfflineQueueKey);
  for (size_t start = 0;;) {
    size_t end = all.find('$', start);
    ids.push_back(all.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return ids;
}

// An achievement whose condition holds is reported after every level, so the
// queue keeps each id once instead of growing by one entry per level.
void LeaderboardManager::ReportAchievement(const std::string& pAchievementID) {
  if (signedIn_ && qe::Platform::Get().IsNetworkReachable()) {
    qe::Log(qe::LogLevel::Debug, "game services: achievement " + pAchievementID);
    return;
  }
  qe::SettingsStore* store = Global::Store();
  if (!store) return;
  std::vector<std::string> queued = QueuedAchievements();
  if (std::find(queued.begin(), queued.end(), pAchievementID) != queued.end()) return;
  std::string value = queued.empty() ? pAchievementID : store->GetString(kOfflineQueueKey) + "$" + pAchievementID;
  store->SetString(kOfflineQueueKey, value);
  store->Save();
  qe::Log(qe::LogLevel::Debug, "game services: signed out or offline, achievement " + pAchievementID + " queued");
}
