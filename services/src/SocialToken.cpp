/*
 * Keeps the login's access token, user id and permissions in a JSON file in the data directory.
 * Load gives an empty token when the file is missing or unusable.
 */
#include "services/SocialToken.h"

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/Log.h"

SocialToken SocialToken::Load(const std::filesystem::path& dataDir) {
  SocialToken t;
  std::ifstream in(dataDir / kFileName);
  if (!in) return t;
  // With exceptions turned off, broken JSON yields a discarded value, which fails the is_object
  // test below like any other wrong content.
  nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
  if (!j.is_object() || !j.contains("accessToken") || !j["accessToken"].is_string()) {
    qe::LogWarning(std::string(kFileName) + " holds no access token; no user is logged in");
    return t;
  }
  t.accessToken = j["accessToken"];
  if (j.contains("userId") && j["userId"].is_string()) t.userId = j["userId"];
  if (j.contains("permissions") && j["permissions"].is_array())
    for (const auto& p : j["permissions"])
      if (p.is_string()) t.permissions.push_back(p);
  return t;
}

bool SocialToken::Save(const std::filesystem::path& dataDir) const {
  std::filesystem::path file = dataDir / kFileName, tmp = dataDir / (std::string(kFileName) + ".tmp");
  std::string text = nlohmann::json{{"accessToken", accessToken}, {"userId", userId}, {"permissions", permissions}}.dump() + "\n";
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  // A short write counts as a failure. The data is synced before the rename puts it in place, so a
  // failed save leaves the previous file as it was.
  bool ok = fd >= 0 && ::write(fd, text.data(), text.size()) == ssize_t(text.size()) && ::fsync(fd) == 0;
  if (fd >= 0) ::close(fd);
  if (ok) ok = ::rename(tmp.c_str(), file.c_str()) == 0;
  if (!ok) qe::LogWarning("cannot write " + file.string());
  return ok;
}

void SocialToken::Remove(const std::filesystem::path& dataDir) {
  std::error_code ec;
  std::filesystem::remove(dataDir / kFileName, ec);
}
