#include "engine/net/Url.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>

namespace qe::net {

namespace {

bool Fail(std::string* why, std::string text) {
  if (why) *why = std::move(text);
  return false;
}

bool ValidPort(const std::string& p) {
  if (p.empty() || p.size() > 5 || !std::all_of(p.begin(), p.end(), ::isdigit)) return false;
  int v = std::stoi(p);
  return v >= 1 && v <= 65535;
}

}  // namespace

std::optional<Url> Url::Parse(std::string_view text, std::string* why) {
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

}  // namespace qe::net
