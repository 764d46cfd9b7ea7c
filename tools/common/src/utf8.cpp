/*
 * Converts between UTF-8 bytes and code points. DecodeUtf8 is strict and throws
 * std::invalid_argument with the byte position, while the other functions here do not check their
 * input.
 */
#include "quibbly_tools/utf8.h"

#include <cstdio>
#include <stdexcept>

namespace quibbly::tools {

std::u32string DecodeUtf8(std::string_view text) {
  std::u32string out;
  // An upper bound, since each code point takes at least one byte.
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    // The number of continuation bytes that the lead byte announces; it also selects the entry in
    // kMin.
    int extra = 0;
    char32_t cp = 0;
    if (b0 < 0x80) {
      cp = b0;
    } else if ((b0 & 0xE0) == 0xC0) {
      cp = b0 & 0x1F;
      extra = 1;
    } else if ((b0 & 0xF0) == 0xE0) {
      cp = b0 & 0x0F;
      extra = 2;
    } else if ((b0 & 0xF8) == 0xF0) {
      cp = b0 & 0x07;
      extra = 3;
    } else {
      throw std::invalid_argument("malformed UTF-8 at byte " + std::to_string(i));
    }
    for (int k = 1; k <= extra; ++k) {
      if (i + k >= text.size()) {
        throw std::invalid_argument("truncated UTF-8 at byte " + std::to_string(i));
      }
      const auto b = static_cast<unsigned char>(text[i + k]);
      if ((b & 0xC0) != 0x80) {
        throw std::invalid_argument("malformed UTF-8 at byte " + std::to_string(i + k));
      }
      cp = (cp << 6) | (b & 0x3F);
    }
    // The smallest value that needs each length. A shorter value in a longer form is rejected: C0
    // 80 decodes to 0 with one extra byte, below the 0x80 required.
    static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      throw std::invalid_argument("invalid UTF-8 sequence at byte " + std::to_string(i));
    }
    out.push_back(cp);
    i += 1 + extra;
  }
  return out;
}

// Expects a valid code point; surrogates and values above 0x10FFFF are encoded unchecked. U+00E9
// gives C3 A9.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::string EncodeUtf8(std::u32string_view cps) {
  std::string out;
  for (char32_t cp : cps) AppendUtf8(out, cp);
  return out;
}

// Works on bytes without decoding, so malformed text passes through and does not throw. EF occurs
// in valid UTF-8 only as a lead byte, so a match cannot begin inside another character.
std::string StripVariationSelectors(std::string_view text) {
  // U+FE0E is EF B8 8E, U+FE0F is EF B8 8F.
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i + 2 < text.size() && static_cast<unsigned char>(text[i]) == 0xEF &&
        static_cast<unsigned char>(text[i + 1]) == 0xB8 &&
        (static_cast<unsigned char>(text[i + 2]) == 0x8E ||
         static_cast<unsigned char>(text[i + 2]) == 0x8F)) {
      i += 2;
      continue;
    }
    out.push_back(text[i]);
  }
  return out;
}

// Pads to four digits but does not cut longer values: 0x41 gives "0041", 0x1F3FB gives "1F3FB".
// The "U+" is left to the caller.
std::string CodePointHex(char32_t cp) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04X", static_cast<unsigned>(cp));
  return buf;
}

}  // namespace quibbly::tools
