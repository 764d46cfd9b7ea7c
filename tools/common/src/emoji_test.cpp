/*
 * Reads the emoji test list line by line into entries, each carrying the group and subgroup
 * headings last seen above it. The first malformed line throws with its number. IsCatalogued then
 * tells which entries belong in the catalogue.
 */
#include "quibbly_tools/emoji_test.h"

#include <cctype>
#include <sstream>
#include <stdexcept>

namespace quibbly::tools {
namespace {

std::string Trim(std::string s) {
  // Takes an unsigned char because isspace is undefined for negative values, which UTF-8 bytes can
  // be where char is signed.
  const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
  while (!s.empty() && blank(s.back())) s.pop_back();
  std::size_t i = 0;
  while (i < s.size() && blank(s[i])) ++i;
  return s.substr(i);
}

[[noreturn]] void Fail(int line, const std::string& what) {
  throw std::runtime_error("emoji test list line " + std::to_string(line) + ": " + what);
}

}  // namespace

std::vector<EmojiTestEntry> ParseEmojiTest(std::istream& in) {
  std::vector<EmojiTestEntry> entries;
  std::string group, subgroup, raw;
  int line_no = 0;
  while (std::getline(in, raw)) {
    ++line_no;
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    const std::string line = Trim(raw);
    if (line.empty()) continue;
    if (line[0] == '#') {
      if (line.rfind("# group:", 0) == 0) {
        group = Trim(line.substr(8));
        // Entries that follow a new group directly must not inherit the previous group's subgroup.
        subgroup.clear();
      } else if (line.rfind("# subgroup:", 0) == 0) {
        subgroup = Trim(line.substr(11));
      }
      continue;
    }
    // "1F600 ; fully-qualified # 😀 E1.0 grinning face"
    const auto semi = line.find(';');
    // Searching from the semicolon finds the '#' that opens the comment; a later one, as in
    // "keycap: #", stays in the name.
    const auto hash = line.find('#', semi == std::string::npos ? 0 : semi);
    if (semi == std::string::npos || hash == std::string::npos) Fail(line_no, "expected 'code points ; status # emoji name'");
    EmojiTestEntry e;
    e.line = line_no;
    e.group = group;
    e.subgroup = subgroup;
    e.status = Trim(line.substr(semi + 1, hash - semi - 1));
    std::istringstream cps(line.substr(0, semi));
    std::string hex;
    while (cps >> hex) {
      std::size_t used = 0;
      unsigned long cp = 0;
      try {
        cp = std::stoul(hex, &used, 16);
      } catch (const std::exception&) {
        used = 0;
      }
      // `used` must cover the whole token: "1F6G0" stops after 3 of 5 characters and is refused. A
      // failed conversion leaves 0, which matches no token. 10FFFF is the last Unicode code point.
      if (used != hex.size() || cp > 0x10FFFF) Fail(line_no, "bad code point '" + hex + "'");
      e.codepoints.push_back(static_cast<char32_t>(cp));
    }
    if (e.codepoints.empty()) Fail(line_no, "no code points");
    // Comment: the characters, the version "E<major>.<minor>", then the name.
    std::istringstream comment(line.substr(hash + 1));
    std::string chars, version;
    comment >> chars >> version;
    // Without this check a line lacking its version would lose the first word of its name.
    if (version.size() < 2 || version[0] != 'E') Fail(line_no, "expected an 'E<version>' before the name");
    std::string rest;
    std::getline(comment, rest);
    e.readable = Trim(rest);
    if (e.readable.empty()) Fail(line_no, "no emoji name");
    entries.push_back(std::move(e));
  }
  return entries;
}

// Leaves out skin tone variants and every status but fully-qualified.
bool IsCatalogued(const EmojiTestEntry& entry) {
  return entry.status == "fully-qualified" &&
         entry.readable.find("skin tone") == std::string::npos;
}

}  // namespace quibbly::tools
