#pragma once
// Opaque bearer tokens (32 random bytes, unpadded base64url) and the hash that
// is stored in their place, so a copy of the database opens no session.
// Social-network passwords are stored as Argon2id strings.
#include <optional>
#include <string>
#include <string_view>

namespace qs {

class Tokens {
 public:
  // Initialises libsodium; call once before threads start.
  static void init();
  static std::string newToken();
  // Hex BLAKE2b-256.
  static std::string hash(std::string_view token);
  static std::string hashPassword(std::string_view password);
  static bool verifyPassword(const std::string& stored, std::string_view password);
  // Standard base64 (stored pictures and photos); decoding bad text gives nullopt.
  static std::string toBase64(std::string_view bytes);
  static std::optional<std::string> fromBase64(std::string_view text);
  // The PKCE S256 challenge of a verifier: unpadded base64url of its SHA-256.
  static std::string pkceChallenge(std::string_view verifier);
  // Equal strings, compared in time that does not depend on where they differ.
  static bool sameSecret(std::string_view a, std::string_view b);
};

}  // namespace qs
