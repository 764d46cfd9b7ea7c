#pragma once
// The game's packed configuration ("config/config" in the resources): product
// name, version, package identifier, support address, store page and the online
// services' identifiers and keys. A player's own config.json in the data folder
// overrides any of its values. Keys and passwords live here, never in code.
#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace qe {
class Resources;
}

class GameConfig {
 public:
  static constexpr const char* kResource = "config/config";
  static constexpr const char* kUserFile = "config.json";

  // The loaded configuration; the first use loads it from the default resources
  // and the platform's data folder.
  static GameConfig& Get();
  // Loads the packed file, then the user's file over it, and tells the platform
  // the product's version and package identifier. A missing or broken file is
  // logged and leaves the values it would have set at their defaults.
  static void Load(const qe::Resources& resources, const std::filesystem::path& dataDir);
  // Replaces the configuration (tests).
  static void Set(nlohmann::json values);

  // A value by dotted path ("services.backend.url"); `def` when missing or not a string.
  std::string String(std::string_view path, std::string_view def = {}) const;
  const nlohmann::json& values() const { return values_; }

  std::string productName() const { return String("productName", "Quibbly"); }
  std::string supportEmail() const { return String("supportEmail"); }
  // The store page link of the app: the store link prefix and the package identifier.
  std::string StorePageLink() const;
  // The link as this device opens it: on desktop a store link ("market://details?id=X")
  // becomes the store's web page for X; other links are unchanged.
  std::string LinkForDevice(const std::string& url) const;

 private:
  nlohmann::json values_ = nlohmann::json::object();
};
