/*
 * Passes frames on to the backend and leaderboard managers; at wake-up the leaderboard's clock
 * hook is set before Wake, so it is ready by then.
 */
#include "BackendPump.h"

#include "engine/Node.h"
#include "engine/Scene.h"
#include "services/BackendManager.h"
#include "services/LeaderboardManager.h"

void BackendPump::Update() { BackendManager::Get().Update(); }

void GameServicesPump::Awake() {
  LeaderboardManager& lb = LeaderboardManager::Get();
  if (qe::Scene* scene = node()->scene()) lb.hooks.now = [scene] { return scene->clock().realtimeSinceStartup(); };
  lb.Wake();
}

void GameServicesPump::Update() { LeaderboardManager::Get().Update(); }
