/*
 * Serves text settings by dotted path from one shared JSON object. Load starts from the packed
 * values, lays the player's file over them, stores the result through Set and copies the app
 * version and package identifier into Platform. Get runs Load on first use, unless Load or Set has
 * already been called.
 */
#include "services/GameConfig.h"

#include <optional>

#include "engine/FileText.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/Resources.h"

namespace {

GameConfig& Instance() {
  static GameConfig config;
  return config;
}

bool loaded = false;

constexpr std::string_view kStorePrefix = "market://details?id=";

// The player's own configuration file; absent is normal, anything unusable is
// logged once and the packed values stand.
nlohmann::json ReadUserFile(const std::filesystem::path& file) {
  std::string error;
  std::optional<std::string> text = qe::ReadFileText(file, &error, false);
  if (!text) {
    if (!error.empty()) qe::LogWarning("game configuration: " + error + "; using the packed values");
    return nlohmann::json::object();
  }
  nlohmann::json j = nlohmann::json::parse(*text, nullptr, false);
  if (!j.is_object()) {
    qe::LogWarning("game configuration: " + file.string() + ": " +
                   (j.is_discarded() ? "not valid JSON" : "not a JSON object") + "; using the packed values");
    return nlohmann::json::object();
  }
  return j;
}

}  // namespace

GameConfig& GameConfig::Get() {
  if (!loaded) Load(qe::Resources(qe::Resources::DefaultRoot()), qe::Platform::Get().dataDir);
  return Instance();
}

void GameConfig::Load(const qe::Resources& resources, const std::filesystem::path& dataDir) {
  std::string error;
  nlohmann::json values = resources.LoadJsonValue(kResource, &error).value_or(nlohmann::json::object());
  if (!error.empty()) qe::LogWarning("game configuration: " + error);
  if (!values.is_object()) values = nlohmann::json::object();
  // A merge patch works key by key: {"a":{"x":1,"y":2}} patched with {"a":{"y":3}} keeps x, while
  // a null removes its key. A patch that is not an object would replace everything, which is why
  // ReadUserFile returns an empty object on failure.
  if (!dataDir.empty()) values.merge_patch(ReadUserFile(dataDir / kUserFile));
  Set(std::move(values));
  const GameConfig& c = Instance();
  qe::Platform& platform = qe::Platform::Get();
  // The current value is the default, so a missing or non-text setting leaves the platform's own
  // in place.
  platform.appVersion = c.String("appVersion", platform.appVersion);
  platform.packageIdentifier = c.String("packageIdentifier", platform.packageIdentifier);
}

void GameConfig::Set(nlohmann::json values) {
  Instance().values_ = std::move(values);
  // Stops Get from loading over values that were set directly.
  loaded = true;
}

std::string GameConfig::String(std::string_view path, std::string_view def) const {
  const nlohmann::json* at = &values_;
  size_t start = 0;
  // For "storePage.link" the dot is at 9, so the first round descends into "storePage" and the
  // second starts at 10 with "link", the last key. A missing key on the way returns the default.
  while (start <= path.size()) {
    size_t dot = path.find('.', start);
    std::string key(path.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
    if (!at->is_object() || !at->contains(key)) return std::string(def);
    at = &(*at)[key];
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return at->is_string() ? at->get<std::string>() : std::string(def);
}

std::string GameConfig::StorePageLink() const {
  return String("storePage.link", kStorePrefix) + qe::Platform::Get().packageIdentifier;
}

std::string GameConfig::LinkForDevice(const std::string& url) const {
#if defined(__ANDROID__)
  return url;
#else
  // Searching from position 0 only makes this a prefix test; other links pass unchanged.
  if (url.rfind(kStorePrefix, 0) != 0) return url;
  std::string web = String("storePage.webPage");
  if (web.empty()) return url;
  // What follows the prefix, starting with the package id, is carried over to the web address.
  return web + url.substr(kStorePrefix.size());
#endif
}
