#pragma once
// Opaque bearer tokens (32 random bytes, unpadded base64url) and the hash that
// is stored in their place, so a copy of the database opens no session.
// Social-network passwords are stored as Argon2id strings.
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
};

}  // namespace qs
