/*
 * Wraps libsodium for random tokens, lookup hashes, password hashes, base64 and comparison of
 * secrets. init() must run before the rest. Tokens are random and need just a fast hash that can
 * be searched for; passwords get a slow, salted one that must go through verifyPassword().
 */
#include "server/Tokens.h"

#include <sodium.h>

#include <stdexcept>

namespace qs {

void Tokens::init() {
  // A repeated call returns 1, not an error, so calling init() twice does no harm.
  if (sodium_init() < 0) throw std::runtime_error("libsodium failed to initialise");
}

// 32 random bytes become 43 URL-safe characters without padding; the buffer has one more for the
// NUL.
std::string Tokens::newToken() {
  unsigned char bytes[32];
  randombytes_buf(bytes, sizeof bytes);
  char text[sodium_base64_ENCODED_LEN(32, sodium_base64_VARIANT_URLSAFE_NO_PADDING)];
  sodium_bin2base64(text, sizeof text, bytes, sizeof bytes, sodium_base64_VARIANT_URLSAFE_NO_PADDING);
  sodium_memzero(bytes, sizeof bytes);
  return text;
}

// Unkeyed and unsalted, so the same token gives the same 64 hex characters and a database can look
// it up by equality. Changing it would orphan stored hashes.
std::string Tokens::hash(std::string_view token) {
  unsigned char digest[32];
  crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(token.data()), token.size(),
                     nullptr, 0);
  char hex[65];
  sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
  return hex;
}

// The result holds its own salt and cost settings, so hashing a password twice gives different
// text.
std::string Tokens::hashPassword(std::string_view password) {
  char out[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
    throw std::runtime_error("out of memory hashing a password");
  return out;
}

bool Tokens::verifyPassword(const std::string& stored, std::string_view password) {
  return crypto_pwhash_str_verify(stored.c_str(), password.data(), password.size()) == 0;
}

std::string Tokens::toBase64(std::string_view bytes) {
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  // For "abc" the buffer is 5 bytes and the text "YWJj" is 4.
  out.resize(out.size() - 1);  // the terminating NUL
  return out;
}

std::optional<std::string> Tokens::fromBase64(std::string_view text) {
  // Rounded up to be large enough: 4 characters get 6 bytes and decode to at most 3. Whitespace
  // and trailing characters make decoding fail.
  std::string out(text.size() / 4 * 3 + 3, '\0');
  size_t length = 0;
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(), nullptr,
                        &length, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0)
    return std::nullopt;
  out.resize(length);
  return out;
}

// The S256 form of PKCE: SHA-256 of the verifier as unpadded URL-safe base64, 43 characters.
std::string Tokens::pkceChallenge(std::string_view verifier) {
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(verifier.data()), verifier.size());
  char text[sodium_base64_ENCODED_LEN(crypto_hash_sha256_BYTES, sodium_base64_VARIANT_URLSAFE_NO_PADDING)];
  sodium_bin2base64(text, sizeof text, digest, sizeof digest, sodium_base64_VARIANT_URLSAFE_NO_PADDING);
  return text;
}

// The time taken does not show where two texts of equal length differ; unequal lengths return at
// once.
bool Tokens::sameSecret(std::string_view a, std::string_view b) {
  return a.size() == b.size() && sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace qs
