/*
 * Answers all reads from a map in memory and notes which keys changed, so that a save writes just
 * those. The constructor fills the map from the settings file; Put, DeleteKey and DeleteAll change
 * it and mark the work. Save passes the map, the changed keys and the clear flag to
 * SettingsFile::Commit as one transaction and forgets the marks only when that succeeds. Imported
 * JSON goes through Put too, so it is tracked like any other change.
 */
#include "engine/SettingsStore.h"

#include <pwd.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <nlohmann/json.hpp>

#include "SettingsFile.h"
#include "engine/FileText.h"
#include "engine/Log.h"

namespace qe {
namespace {

// Booleans become the ints 1 and 0. Null, arrays and objects are refused. reason must not be null
// here, unlike the error pointers of the public methods.
std::optional<SettingValue> FromJson(const nlohmann::json& value, std::string* reason) {
  using nlohmann::json;
  switch (value.type()) {
    case json::value_t::boolean: return SettingValue(value.get<bool>() ? 1 : 0);
    case json::value_t::number_integer:
    case json::value_t::number_unsigned: {
      // The parser keeps non-negative integers as unsigned and negative ones as signed, so each is
      // compared in its own type. 3000000000 is above 2147483647 and is refused instead of
      // wrapping.
      bool fits = value.is_number_unsigned()
                      ? value.get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<int>::max())
                      : value.get<std::int64_t>() >= std::numeric_limits<int>::min() &&
                            value.get<std::int64_t>() <= std::numeric_limits<int>::max();
      if (!fits) *reason = "integer out of range of an int";
      return fits ? std::optional(SettingValue(value.get<int>())) : std::nullopt;
    }
    case json::value_t::number_float: {
      double d = value.get<double>();
      // Checked before narrowing, because casting a double outside the float range is undefined:
      // 1e39 is refused, as the largest float is about 3.4e38.
      if (std::fabs(d) > double(std::numeric_limits<float>::max())) {
        *reason = "number out of range of a float";
        return std::nullopt;
      }
      return SettingValue(float(d));
    }
    case json::value_t::string: return SettingValue(value.get<std::string>());
    default:
      *reason = std::string("a ") + value.type_name() + " is not an int, float or string";
      return std::nullopt;
  }
}

// An unset or empty HOME falls back to the user's entry in the password database, and then to the
// working directory.
std::filesystem::path HomeDir() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* user = getpwuid(getuid()); user && user->pw_dir) return user->pw_dir;
  return std::filesystem::current_path();
}

}  // namespace

// The cast needs SettingKind to list its values in the same order as the alternatives of
// SettingValue; change both together.
SettingKind KindOf(const SettingValue& value) { return SettingKind(value.index()); }

const char* KindName(SettingKind kind) {
  switch (kind) {
    case SettingKind::Int: return "int";
    case SettingKind::Float: return "float";
    case SettingKind::String: return "string";
  }
  return "?";
}

SettingsStore::SettingsStore(std::filesystem::path file) : file_(std::move(file)) {
  std::error_code ec;
  // The error code keeps a folder that cannot be created from throwing, so construction goes on to
  // SettingsFile either way.
  if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), ec);
  disk_ = std::make_unique<SettingsFile>(file_);
  values_ = disk_->TakeLoaded();
}

// Does not save: changes since the last successful Save are dropped.
SettingsStore::~SettingsStore() = default;

const std::filesystem::path& SettingsStore::SetAsideCopy() const { return disk_->SetAside(); }
const std::filesystem::path& SettingsStore::RestoredCopy() const { return disk_->RestoredFrom(); }

// Gives null both for a missing key and for a value of another type, so the getters do not
// convert: GetFloat on a key holding the int 5 returns def, not 5.0.
template <class T>
const T* SettingsStore::Find(std::string_view key) const {
  auto it = values_.find(key);
  return it == values_.end() ? nullptr : std::get_if<T>(&it->second);
}

bool SettingsStore::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

int SettingsStore::GetInt(std::string_view key, int def) const {
  const int* v = Find<int>(key);
  return v ? *v : def;
}

float SettingsStore::GetFloat(std::string_view key, float def) const {
  const float* v = Find<float>(key);
  return v ? *v : def;
}

std::string SettingsStore::GetString(std::string_view key, std::string_view def) const {
  const std::string* v = Find<std::string>(key);
  return v ? *v : std::string(def);
}

// Values compare by type as well as content, so replacing the int 1 with the float 1.0 is a change
// and gets written.
void SettingsStore::Put(std::string_view key, SettingValue value) {
  auto it = values_.find(key);
  if (it == values_.end())
    values_.emplace(std::string(key), std::move(value));
  else if (it->second != value)
    it->second = std::move(value);
  else
    return;  // unchanged: nothing to write
  dirty_.emplace(key);
}

void SettingsStore::SetInt(std::string_view key, int value) { Put(key, value); }

void SettingsStore::SetFloat(std::string_view key, float value) {
  // NaN differs even from itself, so Put would take every repeat of it for a change.
  if (std::isnan(value)) {
    LogWarning("Settings: refusing NaN for \"" + std::string(key) + "\"");
    return;
  }
  Put(key, value);
}

void SettingsStore::SetString(std::string_view key, std::string_view value) {
  Put(key, std::string(value));
}

void SettingsStore::DeleteKey(std::string_view key) {
  auto it = values_.find(key);
  if (it == values_.end()) return;
  values_.erase(it);
  // The key is marked although it has left the map: Commit deletes marked keys that it does not
  // find in the values.
  dirty_.emplace(key);
}

void SettingsStore::DeleteAll() {
  values_.clear();
  // Earlier marks are not needed, since Commit clears everything first. Keys set after this are
  // marked again and written after the clear.
  dirty_.clear();
  clearAll_ = true;
}

bool SettingsStore::Save() {
  if (!HasUnsavedChanges()) return true;
  std::string error;
  if (!disk_->Commit(values_, dirty_, clearAll_, &error)) {
    // Only the first failure of a run is logged. The marks stay as they are, so the next Save
    // tries all the pending changes again.
    if (failedSaves_++ == 0)
      LogError("Settings could not be saved to " + file_.string() + ": " + error +
               "; values are kept in memory and saving is retried");
    return false;
  }
  if (failedSaves_ > 0)
    LogInfo("Settings saved to " + file_.string() + " after " + std::to_string(failedSaves_) +
            " failed attempts");
  failedSaves_ = 0;
  dirty_.clear();
  clearAll_ = false;
  return true;
}

nlohmann::json SettingsStore::ToJson() const {
  nlohmann::json out = nlohmann::json::object();
  for (const auto& [key, value] : values_)
    std::visit([&, &key = key](const auto& v) { out[key] = v; }, value);
  return out;
}

bool SettingsStore::LoadJson(const nlohmann::json& object, std::string* error) {
  if (!object.is_object()) {
    if (error) *error = std::string("settings must be a JSON object, not a ") + object.type_name();
    return false;
  }
  // Everything is converted before anything is stored, so one bad entry leaves the settings
  // untouched. Keys that the object does not mention keep their values.
  SettingsMap parsed;
  for (const auto& [key, value] : object.items()) {
    std::string reason;
    auto setting = FromJson(value, &reason);
    if (!setting) {
      if (error) *error = "setting \"" + key + "\": " + reason;
      return false;
    }
    parsed.insert_or_assign(key, std::move(*setting));
  }
  for (auto& [key, value] : parsed) Put(key, std::move(value));
  return true;
}

bool SettingsStore::LoadJsonFile(const std::filesystem::path& path, std::string* error) {
  std::optional<std::string> text = ReadFileText(path, error);
  if (!text) return false;
  nlohmann::json object;
  try {
    object = nlohmann::json::parse(*text);
  } catch (const nlohmann::json::exception& e) {  // parse_error, or out_of_range for 1e999
    if (error) *error = path.string() + ": " + e.what();
    return false;
  }
  std::string reason;
  if (LoadJson(object, &reason)) return true;
  if (error) *error = path.string() + ": " + reason;
  return false;
}

// The option wins, then an absolute XDG_DATA_HOME, then the home folder: "/data" gives
// /data/quibbly, while "data" is ignored and gives .local/share/quibbly under home. The path is
// returned even when it could not be created, so the caller may get a folder that does not exist.
std::filesystem::path SettingsStore::DefaultDataDir(const std::filesystem::path& dataDirOption) {
  std::filesystem::path dir = dataDirOption;
  if (dir.empty()) {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // Relative values are invalid by the XDG rules and are ignored.
    if (xdg && *xdg && std::filesystem::path(xdg).is_absolute())
      dir = std::filesystem::path(xdg) / "quibbly";
    else
      dir = HomeDir() / ".local" / "share" / "quibbly";
  }
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) LogError("Cannot create the data folder " + dir.string() + ": " + ec.message());
  return dir;
}

}  // namespace qe
