// The emoji catalogue (resource Emoji/catalogue.json): every emoji the game may show,
// by name, in the Unicode test list's order.
//
// File format: one JSON object, name -> entry, in catalogue order:
//   "red_heart": {"codepoints": ["2764", "FE0F"], "chars": "❤️",
//                 "group": "Smileys & Emotion", "subgroup": "heart",
//                 "readable": "red heart"}
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "quibbly_tools/emoji_test.h"

namespace quibbly::tools {

struct CatalogueEntry {
  std::string name;
  std::u32string codepoints;
  std::string chars;  // UTF-8 of codepoints
  std::string group;
  std::string subgroup;
  std::string readable;
};

class Catalogue {
 public:
  // From the test list: catalogued entries only, named by EmojiName. Throws
  // std::runtime_error on a duplicate name (naming both readable names and lines).
  static Catalogue FromEmojiTest(const std::vector<EmojiTestEntry>& entries);
  // Reads catalogue.json; throws std::runtime_error naming the file on failure.
  static Catalogue Load(const std::string& path);
  static Catalogue Parse(std::string_view json_text);

  std::string ToJsonText() const;

  const std::vector<CatalogueEntry>& entries() const { return entries_; }
  std::size_t size() const { return entries_.size(); }

  const CatalogueEntry* Find(std::string_view name) const;
  // An emoji character sequence, with or without its variation selectors.
  const CatalogueEntry* FindByChars(std::string_view chars) const;
  // A token of a level source: a name or the emoji characters.
  const CatalogueEntry* Resolve(std::string_view token) const;
  // Up to `max` names close to an unknown token (edit distance), best first.
  std::vector<std::string> Suggest(std::string_view token, std::size_t max = 3) const;

 private:
  void Add(CatalogueEntry entry);

  std::vector<CatalogueEntry> entries_;
  std::unordered_map<std::string, std::size_t> by_name_;
  std::unordered_map<std::string, std::size_t> by_chars_;      // exact
  std::unordered_map<std::string, std::size_t> by_stripped_;   // without FE0E/FE0F
};

}  // namespace quibbly::tools
