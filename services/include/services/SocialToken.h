#pragma once
// The logged-in social user's access token, kept in "social.json" in the data
// folder (readable by the player only). An empty token means no user is logged
// in, so the game has no backend account and plays on its local progress.
#include <filesystem>
#include <string>
#include <vector>

struct SocialToken {
  static constexpr const char* kFileName = "social.json";

  std::string accessToken;
  std::string userId;
  std::vector<std::string> permissions;  // granted with the token

  // The stored token, or an empty one (missing or broken file, logged).
  static SocialToken Load(const std::filesystem::path& dataDir);
  // Writes the file with mode 0600; false (logged) when it cannot.
  bool Save(const std::filesystem::path& dataDir) const;
  static void Remove(const std::filesystem::path& dataDir);
};
