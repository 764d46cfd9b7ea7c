// Reader of the Unicode emoji test list (emoji-test.txt, package unicode-data).
#pragma once

#include <istream>
#include <string>
#include <vector>

namespace quibbly::tools {

struct EmojiTestEntry {
  std::u32string codepoints;
  std::string status;    // "fully-qualified", "component", ...
  std::string group;
  std::string subgroup;
  std::string readable;  // "grinning face", "flag: Côte d’Ivoire"
  int line = 0;
};

// Every entry of the file in file order; throws std::runtime_error naming the line
// on a malformed entry.
std::vector<EmojiTestEntry> ParseEmojiTest(std::istream& in);

// The entries the game uses: fully-qualified and no "skin tone" in the readable name.
bool IsCatalogued(const EmojiTestEntry& entry);

}  // namespace quibbly::tools
