#pragma once
// A parsed http:// or ws:// address: scheme, host, port and request target.
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace qe::net {

struct Url {
  std::string scheme;  // "http" or "ws", lower case
  std::string host;    // an IPv6 literal without its brackets
  std::string port;    // as written, or the scheme's default
  std::string target;  // path and query; "/" at least

  // Accepts "http://host[:port][/path]" and "ws://…"; anything else (other
  // schemes, user info, a bad port, blanks or control characters) is refused
  // with the reason in *why.
  static std::optional<Url> Parse(std::string_view text, std::string* why = nullptr);

  // The host is this machine: localhost, 127.0.0.0/8 or ::1.
  bool IsLoopback() const;
  // "host:port" as the Host header writes it (brackets around IPv6).
  std::string HostHeader() const;
  // scheme://host:port (no target): the origin requests are sent to.
  std::string Origin() const;

  // Percent-encoding of a query or form value: every byte but A-Z a-z 0-9 - _ . ~
  static std::string Encode(std::string_view text);
  // The reverse; "+" reads as a blank, and a "%" not followed by two hex digits stays as it is.
  static std::string Decode(std::string_view text);
  // The decoded name=value pairs after the "?" of a target or URL; a repeated name keeps its first value.
  static std::map<std::string, std::string> Query(std::string_view target);
};

}  // namespace qe::net
