// UTF-8 helpers for the content tools.
#pragma once

#include <string>
#include <string_view>

namespace quibbly::tools {

// Decodes UTF-8 into code points; throws std::invalid_argument on malformed input.
std::u32string DecodeUtf8(std::string_view text);

void AppendUtf8(std::string& out, char32_t cp);
std::string EncodeUtf8(std::u32string_view cps);

// The text without the variation selectors U+FE0E and U+FE0F.
std::string StripVariationSelectors(std::string_view text);

// "1F600" style upper-case hex, at least four digits.
std::string CodePointHex(char32_t cp);

}  // namespace quibbly::tools
