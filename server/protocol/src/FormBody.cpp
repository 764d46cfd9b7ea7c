/*
 * Reads form bodies and cookie headers into name and value fields, and escapes text for HTML and
 * for URLs. Form bodies go through parseTarget(), so they share its decoding and UTF-8 rules,
 * while cookies are split here and kept undecoded.
 */
#include "server/protocol/FormBody.h"

#include "server/protocol/QueryString.h"

namespace qs {

std::optional<FormFields> parseForm(std::string_view body) {
  if (body.size() > kMaxFormBytes) return std::nullopt;
  // The added '?' gives an empty path and makes the whole body the query; a later '?' stays data.
  const std::string target = "?" + std::string(body);
  RequestTarget parsed = parseTarget(target);
  if (!parsed.valid) return std::nullopt;
  return FormFields(parsed.query.begin(), parsed.query.end());
}

FormFields parseCookies(std::string_view header) {
  FormFields out;
  while (!header.empty()) {
    const size_t semi = header.find(';');
    std::string_view pair = header.substr(0, semi);
    // The header moves on before the pair is looked at, so the continue below cannot loop forever.
    header = semi == std::string_view::npos ? std::string_view() : header.substr(semi + 1);
    while (!pair.empty() && pair.front() == ' ') pair.remove_prefix(1);
    while (!pair.empty() && pair.back() == ' ') pair.remove_suffix(1);
    const size_t eq = pair.find('=');
    // The split is at the first '=': "a=b=c" gives a the value "b=c".
    if (eq == 0 || eq == std::string_view::npos) continue;
    out.emplace(std::string(pair.substr(0, eq)), std::string(pair.substr(eq + 1)));
  }
  return out;
}

std::string htmlEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

std::string urlEncode(std::string_view text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  // Unsigned, so that c >> 4 stays within 0..15 for bytes above 127: byte 0xE9 becomes "%E9".
  for (unsigned char c : text) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
        c == '.' || c == '~') {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 15]);
    }
  }
  return out;
}

}  // namespace qs
