#pragma once
// Checks of what the social network's clients send: PNG uploads, the OAuth
// parameters of a native app's login (a loopback redirect, a PKCE challenge),
// permission names and sign-up fields.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qs {

struct PngInfo {
  int width = 0;
  int height = 0;
};

class SocialRules {
 public:
  static constexpr size_t kMaxPhotoBytes = 8 * 1024 * 1024;
  static constexpr size_t kMaxMessageBytes = 2048;
  static constexpr size_t kMaxRecipients = 50;

  // The PNG signature and a well-formed IHDR chunk first, with sizes in
  // 1..16384; nullopt for anything else.
  static std::optional<PngInfo> png(std::string_view bytes);

  // "http://127.0.0.1:PORT/path" or "http://[::1]:PORT/path": a port the app
  // listens on, on this device only (no other host, no user info, no fragment).
  static bool loopbackRedirect(std::string_view uri);
  // A PKCE S256 challenge or verifier: 43..128 of A-Z a-z 0-9 - . _ ~.
  static bool pkceText(std::string_view text);
  // The permissions this network grants.
  static bool knownScope(std::string_view scope);
  // A scope list, "a,b" or "a b": every entry known, at least one.
  static std::optional<std::vector<std::string>> scopes(std::string_view text);

  // 3..32 of a-z 0-9 . _ -
  static bool username(std::string_view name);
  // 1..40 bytes of printable UTF-8 text, not only blanks.
  static bool displayName(std::string_view name);
};

}  // namespace qs
