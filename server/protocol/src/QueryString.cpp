/*
 * Splits a request target into a decoded path and query fields. parseTarget() cuts at '?', '&' and
 * '=' before decode() resolves the escapes, so an escaped separator such as %26 stays part of a
 * value.
 */
#include "server/protocol/QueryString.h"

#include "server/protocol/Utf8.h"

namespace qs {
namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool decode(std::string_view in, bool plusIsSpace, std::string& out) {
  out.clear();
  for (size_t i = 0; i < in.size(); ++i) {
    char c = in[i];
    if (c == '%') {
      // Both hex digits must be present: "%4" at the end fails, while "%41" gives 4 * 16 + 1 = 65,
      // the letter A.
      if (i + 2 >= in.size()) return false;
      const int hi = hexValue(in[i + 1]), lo = hexValue(in[i + 2]);
      if (hi < 0 || lo < 0) return false;
      out.push_back(static_cast<char>(hi * 16 + lo));
      i += 2;
    } else if (c == '+' && plusIsSpace) {
      out.push_back(' ');
    } else {
      out.push_back(c);
    }
  }
  return true;
}

}  // namespace

RequestTarget parseTarget(std::string_view target) {
  RequestTarget out;
  const size_t q = target.find('?');
  // In the path '+' stays a plus; only query names and values read it as a space. UTF-8 is checked
  // on the decoded bytes.
  out.valid = decode(target.substr(0, q), false, out.path) && validUtf8(out.path);
  if (q == std::string_view::npos) return out;
  std::string_view rest = target.substr(q + 1);
  while (!rest.empty()) {
    const size_t amp = rest.find('&');
    std::string_view pair = rest.substr(0, amp);
    rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
    if (pair.empty()) continue;
    const size_t eq = pair.find('=');
    std::string name, value;
    if (!decode(pair.substr(0, eq), true, name) ||
        !decode(eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1), true, value) ||
        !validUtf8(name) || !validUtf8(value)) {
      // One bad pair makes the whole target invalid, although the later pairs are still read.
      // Callers must look at valid before using the query.
      out.valid = false;
      continue;
    }
    out.query.emplace(std::move(name), std::move(value));
  }
  return out;
}

}  // namespace qs
