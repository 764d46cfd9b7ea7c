/*
 * Turns resource names without an extension into files under one root folder and loads them as
 * text or JSON. A name is validated, matched to a file by trying extensions, read, and for JSON
 * parsed. Failures give nullopt and a message that goes to the caller's string or, without one, to
 * the log.
 */
#include "engine/Resources.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "engine/FileText.h"
#include "engine/Log.h"

namespace qe {
namespace {

bool IsFile(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

// A file in the folder of `base` whose stem is base's name, with an extension
// outside kExtensionOrder (those are tried first); the first by name.
std::optional<std::filesystem::path> FindOtherExtension(const std::filesystem::path& base) {
  std::error_code ec;
  std::vector<std::filesystem::path> matches;
  for (const auto& entry : std::filesystem::directory_iterator(base.parent_path(), ec)) {
    const std::filesystem::path& file = entry.path();
    if (file.stem() == base.filename() && IsFile(file)) matches.push_back(file);
  }
  if (matches.empty()) return std::nullopt;
  // Directory order is unspecified, so taking the smallest path gives the same choice on each run.
  return *std::min_element(matches.begin(), matches.end());
}

}  // namespace

Resources::Resources(std::filesystem::path root) : root_(std::move(root)) {}

std::filesystem::path Resources::DefaultRoot() {
  // A non-empty variable wins even when it names no folder; that case only adds a warning.
  if (const char* env = std::getenv("QUIBBLY_RESOURCES"); env && *env) {
    std::error_code ec;
    if (!std::filesystem::is_directory(env, ec))
      LogWarning(std::string("QUIBBLY_RESOURCES names no folder: ") + env);
    return env;
  }
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    // The build tree keeps resources beside bin's parent; an installed game keeps
    // them under <prefix>/share/quibbly (where `cmake --install` puts them).
    for (const char* relative : {"resources", "share/quibbly/resources"}) {
      // From /opt/game/bin/app the first candidate is /opt/game/resources.
      std::filesystem::path candidate = (exe.parent_path() / ".." / relative).lexically_normal();
      if (std::filesystem::is_directory(candidate, ec)) return candidate;
    }
  }
  return std::filesystem::absolute("resources", ec);
}

bool Resources::IsValidPath(std::string_view path) {
  if (path.empty() || path.front() == '/') return false;
  if (path.find('\\') != std::string_view::npos || path.find('\0') != std::string_view::npos) return false;
  size_t start = 0;
  // The bound includes path.size() so that a trailing slash yields one last empty part: "a/" gives
  // "a", then "" at position 2, and is refused, as is "a//b".
  while (start <= path.size()) {
    size_t end = std::min(path.find('/', start), path.size());
    std::string_view part = path.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

std::optional<std::filesystem::path> Resources::Find(std::string_view path) const {
  if (!IsValidPath(path)) return std::nullopt;
  std::filesystem::path base = root_ / std::filesystem::path(path);
  for (const char* extension : kExtensionOrder) {
    // The extension is appended, not replaced, so a name with a dot, such as "v1.2", keeps its
    // ending.
    std::filesystem::path candidate(base.native() + extension);
    if (IsFile(candidate)) return candidate;
  }
  return FindOtherExtension(base);
}

void Resources::Fail(std::string message, std::string* error) {
  if (error)
    *error = std::move(message);
  else
    LogError("Resource " + message);
}

std::optional<std::string> Resources::LoadText(std::string_view path, std::string* error) const {
  // Find also refuses such a path, but its nullopt would read as "not found"; checking here gives
  // the right message.
  if (!IsValidPath(path)) {
    Fail("\"" + std::string(path) + "\": not a valid resource path", error);
    return std::nullopt;
  }
  std::optional<std::filesystem::path> file = Find(path);
  if (!file) {
    Fail(std::string(path) + ": not found under " + root_.string(), error);
    return std::nullopt;
  }
  std::string why;
  std::optional<std::string> text = ReadFileText(*file, &why);
  if (!text) {
    Fail(std::string(path) + ": " + why, error);
    return std::nullopt;
  }
  std::string bytes = std::move(*text);
  // Drops a UTF-8 byte order mark so that the text starts with its first real character.
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.erase(0, 3);
  return bytes;
}

std::optional<nlohmann::json> Resources::LoadJsonValue(std::string_view path, std::string* error) const {
  std::optional<std::string> text = LoadText(path, error);
  // LoadText has already reported the failure.
  if (!text) return std::nullopt;
  try {
    return nlohmann::json::parse(*text);
  } catch (const nlohmann::json::exception& e) {
    Fail(std::string(path) + ": not valid JSON: " + e.what(), error);
    return std::nullopt;
  }
}

}  // namespace qe
