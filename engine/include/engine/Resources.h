#pragma once
// The packed resources, addressed by a path without extension: "Levels/Level12"
// is <root>/Levels/Level12.json, "EmojisNew/ship" is <root>/EmojisNew/ship.png.
//
// A resource path is relative, separated by '/', with no empty, "." or ".."
// components and no backslashes, so it can never leave the root. Nothing is cached:
// each load reads the file again.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace qe {

class Resources {
 public:
  // When several files share the stem, the first of these extensions wins; a file
  // with any other extension (or none) is found after them, by name.
  static constexpr const char* kExtensionOrder[] = {".json", ".txt", ".png", ".jpg", ".wav", ".ogg", ".ttf"};

  explicit Resources(std::filesystem::path root);
  // $QUIBBLY_RESOURCES; else <folder of the executable>/../resources, then
  // <folder of the executable>/../share/quibbly/resources (installed); else ./resources.
  static std::filesystem::path DefaultRoot();
  static bool IsValidPath(std::string_view path);

  const std::filesystem::path& Root() const { return root_; }

  std::optional<std::filesystem::path> Find(std::string_view path) const;
  // The file's bytes, without a leading UTF-8 byte-order mark. On failure: nullopt,
  // and the reason (naming the path) in *error, or in the log when error is null.
  std::optional<std::string> LoadText(std::string_view path, std::string* error = nullptr) const;
  // The file parsed as JSON; failures as for LoadText.
  std::optional<nlohmann::json> LoadJsonValue(std::string_view path, std::string* error = nullptr) const;
  // The file mapped to T with its from_json; a parse or mapping error names the path.
  template <class T>
  std::optional<T> LoadJson(std::string_view path, std::string* error = nullptr) const;

 private:
  static void Fail(std::string message, std::string* error);

  std::filesystem::path root_;
};

template <class T>
std::optional<T> Resources::LoadJson(std::string_view path, std::string* error) const {
  std::optional<nlohmann::json> json = LoadJsonValue(path, error);
  if (!json) return std::nullopt;
  try {
    return json->get<T>();
  } catch (const std::exception& e) {
    Fail(std::string(path) + ": does not fit the expected record: " + e.what(), error);
    return std::nullopt;
  }
}

}  // namespace qe
