/*
 * Turns script text into words and checked numbers by plain string work, with no shared state.
 * Split runs first; the readers then take single words, with Seconds and FrameCount adding range
 * limits to Number and Integer.
 */
#include "engine/headless/ScriptLine.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace qe {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

}  // namespace

ScriptLine ScriptLine::Split(const std::string& line) {
  ScriptLine out;
  size_t at = 0;
  std::vector<std::string> words;
  size_t afterFirst = std::string::npos;
  while (at < line.size()) {
    while (at < line.size() && IsBlank(line[at])) ++at;
    if (at == line.size()) break;
    size_t end = at;
    while (end < line.size() && !IsBlank(line[end])) ++end;
    words.push_back(line.substr(at, end - at));
    if (afterFirst == std::string::npos) afterFirst = end;
    at = end;
  }
  if (words.empty() || words[0][0] == '#') return out;
  out.command = std::move(words[0]);
  out.args.assign(std::make_move_iterator(words.begin() + 1), std::make_move_iterator(words.end()));
  // Skips one blank only: "type  hi" with two blanks gives " hi".
  if (afterFirst + 1 < line.size()) out.rest = line.substr(afterFirst + 1);
  return out;
}

bool ScriptLine::Number(const std::string& text, double& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  // Refuses trailing text such as "2s", and "1e999", which strtod turns into infinity.
  return end && *end == 0 && std::isfinite(value);
}

bool ScriptLine::Integer(const std::string& text, int& value) {
  auto r = std::from_chars(text.data(), text.data() + text.size(), value);
  // "12x" stops before the end and a value too big for int sets ec, so both fail.
  return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

bool ScriptLine::Seconds(const std::string& text, double& value) {
  return Number(text, value) && value >= 0 && value <= kMaxSeconds;
}

bool ScriptLine::FrameCount(const std::string& text, int& value) {
  return Integer(text, value) && value >= 0 && value <= kMaxFrames;
}

}  // namespace qe
