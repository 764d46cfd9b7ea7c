#include "BackendPump.h"

#include "services/BackendManager.h"

void BackendPump::Update() { BackendManager::Get().Update(); }
