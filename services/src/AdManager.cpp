#include "services/AdManager.h"

AdManager* AdManager::Instance = nullptr;

AdManager& AdManager::Get() {
  static AdManager ads;
  if (!Instance) Instance = &ads;
  return *Instance;
}
