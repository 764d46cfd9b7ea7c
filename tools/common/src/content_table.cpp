/*
 * Splits the text of a content table into numbered key and value pairs, and holds the helpers that
 * fold words into keys and cut values into tokens. Problems are added to `diags` instead of
 * thrown, and a bad line is skipped so that the rest is still read.
 */
#include "quibbly_tools/content_table.h"

#include <sstream>

#include "quibbly_tools/read_file.h"

namespace quibbly::tools {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string Trimmed(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return std::string(s);
}

}  // namespace

std::vector<TableLine> ReadTableLines(std::string_view text, const std::string& file,
                                      std::vector<Diagnostic>& diags) {
  std::vector<TableLine> out;
  // A byte order mark would otherwise stick to the first key or hide the '#' of a first comment.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  int line_no = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    auto end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string line = Trimmed(text.substr(pos, end - pos));
    pos = end + 1;
    // Counted before blank and comment lines are skipped, so reported numbers match the file.
    ++line_no;
    if (line.empty() || line[0] == '#') continue;
    // The first " = " divides the line; later ones stay in the value. As the line is already
    // trimmed, "NAME = " with nothing after it is reported here.
    const auto eq = line.find(" = ");
    if (eq == std::string::npos) {
      diags.push_back({file, line_no, "expected 'NAME = ...', found no ' = '", false});
      continue;
    }
    out.push_back({line_no, Trimmed(std::string_view(line).substr(0, eq)),
                   Trimmed(std::string_view(line).substr(eq + 3))});
  }
  return out;
}

// An unreadable file gives empty text, as an empty file does; only the entry in `diags` tells them
// apart.
std::string ReadTableFile(const std::string& path, std::vector<Diagnostic>& diags) {
  std::string text, reason;
  if (!ReadWholeFile(path, text, reason)) {
    diags.push_back({path, 0, reason, false});
    return {};
  }
  return text;
}

// Keeps ASCII letters and digits only, so "Don't" and "DONT" share the key DONT. A word made only
// of other characters gives an empty key, except "&".
std::string WordKey(std::string_view word) {
  if (word == "&") return "AND";
  std::string key;
  for (char c : word) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 'a' && u <= 'z') key += static_cast<char>(u - 'a' + 'A');
    else if ((u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9')) key += c;
  }
  return key;
}

std::vector<std::string> TableTokens(std::string_view text) {
  std::vector<std::string> out;
  std::istringstream in{std::string(text)};
  for (std::string t; in >> t;) out.push_back(t);
  return out;
}

}  // namespace quibbly::tools
