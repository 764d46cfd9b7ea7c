/*
 * Turns a readable emoji name into an identifier of lower-case letters, digits and single
 * underscores. EmojiName decodes the text, swaps accented letters for base letters from a table,
 * spells out three symbols and joins the remaining runs: "Q&A" becomes "q_and_a".
 */
#include "quibbly_tools/naming.h"

#include <algorithm>
#include <stdexcept>

#include "quibbly_tools/utf8.h"

namespace quibbly::tools {
namespace {

struct Accent {
  char32_t cp;
  const char* base;
};

// Must be sorted by cp in ascending order, because BaseLetters searches it with std::lower_bound.
constexpr Accent kAccents[] = {
#include "accents_table.inc"
};

bool IsCombiningMark(char32_t cp) {
  // EmojiName drops these marks, so a letter followed by a separate accent ends up as the plain
  // letter.
  return (cp >= 0x0300 && cp <= 0x036F) || (cp >= 0x1AB0 && cp <= 0x1AFF) ||
         (cp >= 0x1DC0 && cp <= 0x1DFF) || (cp >= 0x20D0 && cp <= 0x20FF) ||
         (cp >= 0xFE20 && cp <= 0xFE2F);
}

// The ASCII letters an accented Latin letter decomposes to, or nullptr.
const char* BaseLetters(char32_t cp) {
  auto it = std::lower_bound(std::begin(kAccents), std::end(kAccents), cp,
                             [](const Accent& a, char32_t c) { return a.cp < c; });
  if (it != std::end(kAccents) && it->cp == cp) return it->base;
  if (cp == 0x212B) return "A";  // ANGSTROM SIGN decomposes to Å
  return nullptr;
}

}  // namespace

// Throws std::invalid_argument on malformed UTF-8. The result is empty when nothing in the text
// can be kept.
std::string EmojiName(std::string_view readable) {
  std::u32string cps;
  try {
    cps = DecodeUtf8(readable);
  } catch (const std::invalid_argument& e) {
    throw std::invalid_argument("emoji name '" + std::string(readable) + "': " + e.what());
  }
  // Steps 1-3: accents, lower case, the three spelled-out symbols.
  std::string spelled;
  for (char32_t cp : cps) {
    if (IsCombiningMark(cp)) continue;
    if (cp >= 0x80) {
      if (const char* base = BaseLetters(cp)) {
        spelled += base;
      } else {
        spelled += ' ';  // anything else outside ASCII becomes a separator
      }
      continue;
    }
    spelled.push_back(static_cast<char>(cp));
  }
  std::string lowered;
  for (char c : spelled) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    switch (c) {
      case '#': lowered += " hash "; break;
      case '*': lowered += " asterisk "; break;
      case '&': lowered += " and "; break;
      default: lowered.push_back(c);
    }
  }
  // Steps 4-5: runs outside [a-z0-9] to '_', trimmed.
  std::string name;
  // A separator is owed but not yet written. It is written only before a kept character and never
  // at the start, so runs shrink to one '_' and none stands at either end.
  bool pending = false;
  for (char c : lowered) {
    const bool keep = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (!keep) {
      pending = true;
      continue;
    }
    if (pending && !name.empty()) name.push_back('_');
    pending = false;
    name.push_back(c);
  }
  return name;
}

}  // namespace quibbly::tools
