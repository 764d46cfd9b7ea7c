// emojicat EMOJI_TEST_TXT OUT_JSON
// Builds the emoji catalogue (resource Emoji/catalogue.json) from the Unicode emoji
// test list: every fully-qualified emoji without a skin tone, named by the naming rule
// (quibbly_tools/naming.h). A repeated name is an error.
#include <filesystem>
#include <fstream>
#include <iostream>

#include "quibbly_tools/catalogue.h"
#include "quibbly_tools/emoji_test.h"

int main(int argc, char** argv) {
  using namespace quibbly::tools;
  if (argc != 3) {
    std::cerr << "usage: emojicat EMOJI_TEST_TXT OUT_JSON\n"
                 "  EMOJI_TEST_TXT  e.g. /usr/share/unicode/emoji/emoji-test.txt (unicode-data)\n";
    return 2;
  }
  const std::filesystem::path source = argv[1], out = argv[2];
  try {
    std::ifstream in(source);
    if (!in) {
      std::cerr << "emojicat: cannot open " << source.string()
                << " (Debian package unicode-data)\n";
      return 1;
    }
    const auto catalogue = Catalogue::FromEmojiTest(ParseEmojiTest(in));
    if (catalogue.size() == 0) {
      std::cerr << "emojicat: " << source.string() << ": no fully-qualified emoji\n";
      return 1;
    }
    if (out.has_parent_path()) std::filesystem::create_directories(out.parent_path());
    const auto tmp = out.string() + ".tmp";
    {
      std::ofstream o(tmp, std::ios::binary | std::ios::trunc);
      o << catalogue.ToJsonText();
      if (!o) {
        std::cerr << "emojicat: cannot write " << tmp << "\n";
        return 1;
      }
    }
    std::filesystem::rename(tmp, out);
    std::cout << "emojicat: " << catalogue.size() << " emojis -> " << out.string() << "\n";
  } catch (const std::exception& e) {
    std::cerr << "emojicat: " << source.string() << ": " << e.what() << "\n";
    return 1;
  }
  return 0;
}
