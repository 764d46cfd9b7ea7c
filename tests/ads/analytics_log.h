#pragma once
// Reads back what the analytics writer put in the three event logs.
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "services/AnalyticsManager.h"
#include "services/AnalyticsWriter.h"

struct AnalyticsLog {
  std::filesystem::path dir;

  explicit AnalyticsLog(const std::string& name)
      : dir(std::filesystem::temp_directory_path() / ("quibbly-analytics-" + std::to_string(::getpid()) + name)) {
    std::filesystem::remove_all(dir);
    AnalyticsManager::StartIn(dir);
  }
  ~AnalyticsLog() {
    AnalyticsManager::Stop();
    std::filesystem::remove_all(dir);
  }
  // Every record of one destination, oldest first.
  std::vector<nlohmann::json> Read(char destination) const {
    AnalyticsManager::Flush();
    std::vector<nlohmann::json> out;
    std::ifstream in(dir / AnalyticsWriter::FileName(destination));
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
    return out;
  }
};
