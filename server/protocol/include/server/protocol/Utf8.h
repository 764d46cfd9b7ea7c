#pragma once
// Whether bytes are well-formed UTF-8 (shortest forms, no surrogates, at most
// U+10FFFF). Text that is not cannot go into a JSON answer or a PostgreSQL
// text parameter, so request text is checked before either sees it.
#include <string_view>

namespace qs {

bool validUtf8(std::string_view s);

}  // namespace qs
