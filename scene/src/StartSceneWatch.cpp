/*
 * Polls the scene clock and calls ConnectingDone on every update past the limit.
 */
#include "StartSceneWatch.h"

#include "engine/Scene.h"
#include "services/BackendManager.h"

void StartSceneWatch::Update() {
  if (scene()->clock().realtimeSinceStartup() > BackendManager::kStartLimit) BackendManager::Get().ConnectingDone();
}
