#include "services/AnalyticsManager.h"

#include "engine/Log.h"

void AnalyticsManager::LogEvent(const std::string& name, const std::string& param, int value) {
  qe::Log(qe::LogLevel::Debug, "analytics: " + name + " " + param + "=" + std::to_string(value));
}

void AnalyticsManager::LogEvent(const std::string& name, const std::string& param) {
  qe::Log(qe::LogLevel::Debug, "analytics: " + name + " " + param);
}
