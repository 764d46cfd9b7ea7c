#include "services/BackendManager.h"

#include "engine/Log.h"

BackendManager* BackendManager::instance = nullptr;

BackendManager& BackendManager::Get() {
  static BackendManager backend;
  if (!instance) instance = &backend;
  return *instance;
}

void BackendManager::SetUserData() {
  if (!loggedIn_) qe::Log(qe::LogLevel::Debug, "backend: not signed in, progress stays local");
}

void BackendManager::AddCoins(int amount) {
  if (!loggedIn_) qe::Log(qe::LogLevel::Debug, "backend: not signed in, +" + std::to_string(amount) + " coins stay local");
}

void BackendManager::RemoveCoins(int amount) {
  if (!loggedIn_) qe::Log(qe::LogLevel::Debug, "backend: not signed in, -" + std::to_string(amount) + " coins stay local");
}
