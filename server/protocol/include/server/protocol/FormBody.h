#pragma once
// application/x-www-form-urlencoded bodies (the web pages' forms and OAuth
// token requests) and the Cookie header. A form's names keep their first value.
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace qs {

using FormFields = std::map<std::string, std::string, std::less<>>;

// nullopt for a bad percent escape, a name or value that is not UTF-8, or a
// body over kMaxFormBytes.
std::optional<FormFields> parseForm(std::string_view body);
constexpr size_t kMaxFormBytes = 16 * 1024;

// "a=1; b=2" → {a:1, b:2}; malformed pairs are skipped.
FormFields parseCookies(std::string_view header);

// Text made safe inside HTML elements and quoted attribute values.
std::string htmlEscape(std::string_view text);
// A value for a URL query (RFC 3986 unreserved characters kept).
std::string urlEncode(std::string_view text);

}  // namespace qs
