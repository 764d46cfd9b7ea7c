#pragma once
// The stored settings: typed int, float and string values under string keys.
//
// Values live in memory; Save() commits every change since the last Save() to the
// store file in one SQLite transaction, so the file always holds the state of one
// Save() or another, never a mix. The store keeps its last three good copies
// beside the file (taken each time it opens and passes its integrity check). A
// store that cannot be read (not a database, damaged, unreadable, or empty
// beside its copies) is moved aside and kept (SetAsideCopy() says where), and
// the newest good copy takes its place (RestoredCopy()); with no good copy the
// game starts on defaults. A store that cannot be written (disk full,
// read-only folder) keeps every value in memory, reports the failure in the log
// once, and is opened again for writing on each later Save() until one succeeds.
// None of these cases throws.
//
// What a crash can lose: nothing that Save() acknowledged. When Save() returns
// true the changes are in the operating system's hands, and a process killed at
// any later moment (or during the next Save) finds them; changes not yet saved are
// lost, and the file is never damaged.
//
// What a power loss (or kernel crash) can lose: the file stays consistent and
// holds every save made before the last background checkpoint began. Checkpoints
// follow saves by at most about half a second plus the time their disk syncs take,
// so with a healthy disk a power loss drops at most the saves of the last second
// or so of play, never older progress. See SettingsFile.h.
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json_fwd.hpp>

namespace qe {

class SettingsFile;

enum class SettingKind { Int, Float, String };
using SettingValue = std::variant<int, float, std::string>;
using SettingsMap = std::map<std::string, SettingValue, std::less<>>;

SettingKind KindOf(const SettingValue& value);
const char* KindName(SettingKind kind);  // "int", "float", "string"

class SettingsStore {
 public:
  static constexpr const char* kFileName = "settings.db";

  // Opens (or creates) the store file and loads it. The parent folder is created
  // when missing.
  explicit SettingsStore(std::filesystem::path file);
  // Does not save: changes after the last Save() are dropped, as after a crash.
  ~SettingsStore();
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  const std::filesystem::path& File() const { return file_; }
  // Where an unreadable store found at open was moved; empty when none was.
  const std::filesystem::path& SetAsideCopy() const;
  // The good copy the store was restored from at open; empty when none was.
  const std::filesystem::path& RestoredCopy() const;

  bool HasKey(std::string_view key) const;
  // A missing key, or a key holding another kind, reads as the default.
  int GetInt(std::string_view key, int def = 0) const;
  float GetFloat(std::string_view key, float def = 0.0f) const;
  std::string GetString(std::string_view key, std::string_view def = {}) const;

  // Setting a key replaces its value and its kind. A NaN float is refused (logged)
  // and the key keeps its value.
  void SetInt(std::string_view key, int value);
  void SetFloat(std::string_view key, float value);
  void SetString(std::string_view key, std::string_view value);
  void DeleteKey(std::string_view key);
  void DeleteAll();

  // Commits the changes since the last successful Save(). Returns true once they
  // are in the store file. On failure (disk full, read-only, no file) the reason
  // is logged, the values stay in memory and the next Save() tries again.
  bool Save();
  // True when memory holds changes that no Save() has committed yet.
  bool HasUnsavedChanges() const { return clearAll_ || !dirty_.empty(); }

  // Every entry in memory, ordered by key.
  const SettingsMap& Entries() const { return values_; }
  // Entries as one JSON object: ints as JSON integers, floats as JSON numbers with
  // a fraction, strings as strings. Dump with error_handler_t::replace, since a
  // stored string need not be valid UTF-8.
  nlohmann::json ToJson() const;
  // Sets every key of a JSON object: integers become ints (booleans 1/0), other
  // numbers floats, strings strings. Nothing is set unless every entry is valid;
  // the error names the offending key. Does not save.
  bool LoadJson(const nlohmann::json& object, std::string* error);
  bool LoadJsonFile(const std::filesystem::path& path, std::string* error);

  // The player's data folder: dataDirOption when given (--data-dir), else
  // $XDG_DATA_HOME/quibbly, else ~/.local/share/quibbly. Created when missing
  // (a failure is logged; the path is returned anyway).
  static std::filesystem::path DefaultDataDir(const std::filesystem::path& dataDirOption = {});

 private:
  void Put(std::string_view key, SettingValue value);
  template <class T>
  const T* Find(std::string_view key) const;

  std::filesystem::path file_;
  std::unique_ptr<SettingsFile> disk_;
  SettingsMap values_;
  std::set<std::string, std::less<>> dirty_;  // keys set or deleted since the last Save
  bool clearAll_ = false;                      // DeleteAll since the last Save
  int failedSaves_ = 0;                        // in a row, to log a failure once
};

}  // namespace qe
