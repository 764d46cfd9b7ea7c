/*
 * Splits an http or ws address into scheme, host, port and target, and joins the parts again for
 * request headers. Parse rejects what it cannot use, giving a reason, and fills in port 80 and
 * target "/" when they are absent. Encode, Decode and Query work on plain text and need no parsed
 * Url.
 */
#include "engine/net/Url.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>

namespace qe::net {

namespace {

// Stores the reason if the caller wants one; Parse pairs it with std::nullopt through the comma
// operator.
bool Fail(std::string* why, std::string text) {
  if (why) *why = std::move(text);
  return false;
}

bool ValidPort(const std::string& p) {
  // The digit and length checks come first so that std::stoi sees at most 99999 and cannot throw.
  if (p.empty() || p.size() > 5 || !std::all_of(p.begin(), p.end(), ::isdigit)) return false;
  int v = std::stoi(p);
  return v >= 1 && v <= 65535;
}

}  // namespace

std::optional<Url> Url::Parse(std::string_view text, std::string* why) {
  // Raw line breaks are refused here, so none can end up in a header built from the parts.
  for (unsigned char c : text)
    if (c <= 0x20 || c == 0x7f) return Fail(why, "blank or control character in the address"), std::nullopt;
  size_t sep = text.find("://");
  if (sep == std::string_view::npos) return Fail(why, "no scheme (http:// or ws://)"), std::nullopt;
  Url u;
  u.scheme.assign(text.substr(0, sep));
  std::transform(u.scheme.begin(), u.scheme.end(), u.scheme.begin(), ::tolower);
  if (u.scheme != "http" && u.scheme != "ws")
    return Fail(why, "unsupported scheme '" + u.scheme + "'"), std::nullopt;
  std::string_view rest = text.substr(sep + 3);
  size_t slash = rest.find_first_of("/?");
  std::string_view authority = rest.substr(0, slash);
  u.target = slash == std::string_view::npos ? "/" : std::string(rest.substr(slash));
  if (u.target[0] == '?') u.target = "/" + u.target;
  if (authority.find('@') != std::string_view::npos)
    return Fail(why, "user names in addresses are not supported"), std::nullopt;
  std::string_view port;
  if (!authority.empty() && authority[0] == '[') {
    size_t close = authority.find(']');
    if (close == std::string_view::npos) return Fail(why, "unclosed [ in the host"), std::nullopt;
    // The host is kept without brackets, "[::1]:8080" giving "::1" and "8080"; HostHeader puts
    // them back when it sees a colon.
    u.host.assign(authority.substr(1, close - 1));
    std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after[0] != ':') return Fail(why, "junk after the host"), std::nullopt;
      port = after.substr(1);
      if (port.empty()) return Fail(why, "empty port"), std::nullopt;
    }
  } else {
    size_t colon = authority.rfind(':');
    u.host.assign(authority.substr(0, colon));
    if (colon != std::string_view::npos) {
      port = authority.substr(colon + 1);
      if (port.empty()) return Fail(why, "empty port"), std::nullopt;
    }
  }
  if (u.host.empty()) return Fail(why, "no host"), std::nullopt;
  u.port = port.empty() ? "80" : std::string(port);
  if (!ValidPort(u.port)) return Fail(why, "bad port '" + u.port + "'"), std::nullopt;
  return u;
}

bool Url::IsLoopback() const {
  std::string h = host;
  std::transform(h.begin(), h.end(), h.begin(), ::tolower);
  if (h == "localhost" || h == "::1") return true;
  unsigned char v4[4];
  return inet_pton(AF_INET, h.c_str(), v4) == 1 && v4[0] == 127;
}

std::string Url::HostHeader() const {
  std::string h = host.find(':') != std::string::npos ? "[" + host + "]" : host;
  return h + ":" + port;
}

std::string Url::Origin() const { return scheme + "://" + HostHeader(); }

std::string Url::Encode(std::string_view text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  // Works byte by byte, so a UTF-8 character becomes several escapes: "é" turns into %C3%A9.
  // Unsigned bytes keep both table indexes within 0 to 15.
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out.push_back(static_cast<char>(c));
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

std::string Url::Decode(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // An incomplete or non-hex escape stays as it is: "a%2" comes out unchanged.
    if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      out.push_back(static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16)));
      i += 2;
    } else {
      out.push_back(text[i] == '+' ? ' ' : text[i]);
    }
  }
  return out;
}

std::map<std::string, std::string> Url::Query(std::string_view target) {
  std::map<std::string, std::string> out;
  const size_t q = target.find('?');
  if (q == std::string_view::npos) return out;
  size_t pos = q + 1;
  while (pos <= target.size()) {
    size_t amp = target.find('&', pos);
    if (amp == std::string_view::npos) amp = target.size();
    const std::string_view pair = target.substr(pos, amp - pos);
    const size_t eq = pair.find('=');
    // Pairs are split before decoding, so %26 inside a value does not cut it. "?a=1&b&a=2" gives
    // a="1" and b="", since emplace keeps the first value of a repeated name.
    if (!pair.empty())
      out.emplace(Decode(pair.substr(0, eq)), eq == std::string_view::npos ? "" : Decode(pair.substr(eq + 1)));
    pos = amp + 1;
  }
  return out;
}

}  // namespace qe::net
