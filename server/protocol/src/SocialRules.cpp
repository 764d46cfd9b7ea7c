/*
 * Holds the rules that social requests must meet: picture headers, redirect addresses, proof keys,
 * scopes and names. The functions keep no state and only judge the text they get, answering with a
 * bool or an empty optional, so the wording of an error is up to the caller.
 */
#include "server/protocol/SocialRules.h"

#include "server/protocol/Utf8.h"

#include <algorithm>
#include <cstdint>

namespace qs {
namespace {

// The caller must make sure that four bytes exist from at on. The uint8_t casts stop a signed char
// from spreading its sign bit; bytes 0, 0, 1, 0 give 256.
uint32_t bigEndian(std::string_view b, size_t at) {
  return (uint32_t(uint8_t(b[at])) << 24) | (uint32_t(uint8_t(b[at + 1])) << 16) |
         (uint32_t(uint8_t(b[at + 2])) << 8) | uint32_t(uint8_t(b[at + 3]));
}

// Five digits at most, so that the stoi in loopbackRedirect() cannot overflow.
bool digits(std::string_view s) {
  return !s.empty() && s.size() <= 5 && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::optional<PngInfo> SocialRules::png(std::string_view b) {
  static constexpr char kSignature[] = "\x89PNG\r\n\x1a\n";
  // 33 bytes are the signature (8) and a whole IHDR chunk: length 4, type 4, data 13, checksum 4.
  if (b.size() < 33 || b.substr(0, 8) != std::string_view(kSignature, 8)) return std::nullopt;
  if (bigEndian(b, 8) != 13 || b.substr(12, 4) != "IHDR") return std::nullopt;
  // IHDR data starts at 16 with the width, followed by the height at 20. The checksum and the
  // pixels are not looked at.
  const uint32_t w = bigEndian(b, 16), h = bigEndian(b, 20);
  if (w < 1 || h < 1 || w > 16384 || h > 16384) return std::nullopt;
  return PngInfo{int(w), int(h)};
}

bool SocialRules::loopbackRedirect(std::string_view uri) {
  std::string_view rest;
  if (uri.rfind("http://127.0.0.1:", 0) == 0) {
    // 17 and 13 are the lengths of the two prefixes, colon included, so rest starts with the port.
    // A port is therefore required, and a host name such as localhost is refused.
    rest = uri.substr(17);
  } else if (uri.rfind("http://[::1]:", 0) == 0) {
    rest = uri.substr(13);
  } else {
    return false;
  }
  const size_t slash = rest.find('/');
  const std::string_view port = rest.substr(0, slash);
  if (!digits(port) || std::stoi(std::string(port)) < 1 || std::stoi(std::string(port)) > 65535) return false;
  const std::string_view path = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
  if (path.size() > 200) return false;
  // Leaves out '?', '#' and '%', so a redirect cannot bring its own query, fragment or escapes.
  return std::all_of(path.begin(), path.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' || c == '-' ||
           c == '_' || c == '.';
  });
}

// Used for both verifier and challenge. 43 is the length of a SHA-256 hash in base64url without
// padding.
bool SocialRules::pkceText(std::string_view t) {
  return t.size() >= 43 && t.size() <= 128 && std::all_of(t.begin(), t.end(), [](char c) {
           return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                  c == '.' || c == '_' || c == '~';
         });
}

bool SocialRules::knownScope(std::string_view s) {
  return s == "public_profile" || s == "user_friends" || s == "publish_actions";
}

std::optional<std::vector<std::string>> SocialRules::scopes(std::string_view text) {
  std::vector<std::string> out;
  std::string current;
  // Ends the current name. An empty one is fine, so ", " between two names counts as a single
  // separator.
  auto flush = [&] {
    if (current.empty()) return true;
    if (!knownScope(current)) return false;
    // Repeats are dropped and the order of first mention is kept.
    if (std::find(out.begin(), out.end(), current) == out.end()) out.push_back(current);
    current.clear();
    return true;
  };
  if (text.size() > 256) return std::nullopt;
  for (char c : text) {
    if (c == ',' || c == ' ') {
      if (!flush()) return std::nullopt;
    } else {
      current.push_back(c);
    }
  }
  // The last name has no separator behind it and is flushed here. Text made only of separators
  // names no scope and is refused.
  if (!flush() || out.empty()) return std::nullopt;
  return out;
}

bool SocialRules::username(std::string_view n) {
  return n.size() >= 3 && n.size() <= 32 && std::all_of(n.begin(), n.end(), [](char c) {
           return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
         });
}

bool SocialRules::displayName(std::string_view n) {
  // The length is in bytes, so 40 allows only 20 letters of two bytes each.
  if (n.empty() || n.size() > 40 || !validUtf8(n)) return false;
  // Without the cast, the bytes of multi-byte letters could be negative and pass for control
  // characters.
  if (std::any_of(n.begin(), n.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }))
    return false;
  // A name of spaces alone is refused; spaces around other characters are kept.
  return n.find_first_not_of(' ') != std::string_view::npos;
}

}  // namespace qs
