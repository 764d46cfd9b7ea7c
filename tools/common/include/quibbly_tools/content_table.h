// The line format shared by the content tables (content/levels/families.txt,
// words.txt, glossary.txt): one entry a line, "KEY = VALUE"; blank lines and lines
// starting with '#' are ignored.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "quibbly_tools/level_source.h"

namespace quibbly::tools {

struct TableLine {
  int line = 0;
  std::string key;
  std::string value;  // blanks trimmed
};

// The entries of a table file. A line without " = " is reported in `diags` and left out.
std::vector<TableLine> ReadTableLines(std::string_view text, const std::string& file,
                                      std::vector<Diagnostic>& diags);

// A whole file's text; empty with a diagnostic when it cannot be read.
std::string ReadTableFile(const std::string& path, std::vector<Diagnostic>& diags);

// A question word as the tables name it: its letters and digits in upper case
// ("Hearts," -> "HEARTS", "TWENTY-ONE" -> "TWENTYONE", "10,000" -> "10000");
// "&" is AND.
std::string WordKey(std::string_view word);

// The text split at blanks.
std::vector<std::string> TableTokens(std::string_view text);

}  // namespace quibbly::tools
