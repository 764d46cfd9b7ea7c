/*
 * Parses a field list such as "id,picture.width(64)" into the flags and picture size of
 * GraphFields. GraphFields::parse() walks the text once with a shared position: readName() takes a
 * name, readModifiers() the calls behind it, and applyPicture() turns those into a size. The first
 * error stops the parse, with its reason in why if the caller passed one.
 */
#include "server/protocol/GraphFields.h"

#include <vector>

namespace qs {
namespace {

bool nameChar(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; }

// Returns false so that a caller can report and leave in one statement; why may be null.
bool fail(std::string* why, std::string reason) {
  if (why) *why = std::move(reason);
  return false;
}

// Reads a name at text[pos...]; empty when none is there.
std::string_view readName(std::string_view text, size_t& pos) {
  const size_t start = pos;
  while (pos < text.size() && nameChar(text[pos])) ++pos;
  return text.substr(start, pos - start);
}

// Both views point into the text being parsed and must not outlive it.
struct Modifier {
  std::string_view name;
  std::string_view argument;
};

// ".name(argument)" repeated; false when a modifier is not of that form.
bool readModifiers(std::string_view text, size_t& pos, std::vector<Modifier>& out, std::string* why) {
  while (pos < text.size() && text[pos] == '.') {
    ++pos;
    Modifier m;
    m.name = readName(text, pos);
    if (m.name.empty()) return fail(why, "a modifier needs a name after '.'");
    if (pos >= text.size() || text[pos] != '(') return fail(why, "modifier " + std::string(m.name) + " needs (value)");
    // The argument ends at the first ')', so it cannot hold one itself. Its content is not checked
    // until applyPicture().
    const size_t close = text.find(')', pos);
    if (close == std::string_view::npos) return fail(why, "unclosed ( in modifier " + std::string(m.name));
    m.argument = text.substr(pos + 1, close - pos - 1);
    pos = close + 1;
    out.push_back(m);
    if (out.size() > 8) return fail(why, "too many modifiers");
  }
  return true;
}

bool readSize(std::string_view arg, int& out, std::string* why) {
  // Four digits at most keep value under 10000, so the sum below cannot overflow. "64" goes 6,
  // then 6 * 10 + 4 = 64.
  if (arg.empty() || arg.size() > 4) return fail(why, "a picture size must be a number from 1 to 1024");
  int value = 0;
  for (char c : arg) {
    if (c < '0' || c > '9') return fail(why, "a picture size must be a number from 1 to 1024");
    value = value * 10 + (c - '0');
  }
  if (value < 1 || value > GraphFields::kMaxPictureSize)
    return fail(why, "a picture size must be a number from 1 to 1024");
  out = value;
  return true;
}

bool applyPicture(const std::vector<Modifier>& mods, GraphFields& fields, std::string* why) {
  // A side that is not given keeps the default of PictureSize, and a repeated width or height
  // overwrites the earlier one.
  PictureSize size;
  for (const Modifier& m : mods) {
    if (m.name == "width") {
      if (!readSize(m.argument, size.width, why)) return false;
    } else if (m.name == "height") {
      if (!readSize(m.argument, size.height, why)) return false;
    } else {
      return fail(why, "picture takes width(N) and height(N), not " + std::string(m.name));
    }
  }
  fields.picture = size;
  return true;
}

}  // namespace

std::optional<GraphFields> GraphFields::parse(std::string_view text, std::string* why) {
  if (text.size() > kMaxLength) {
    fail(why, "the field list is longer than 512 characters");
    return std::nullopt;
  }
  GraphFields fields;
  size_t pos = 0;
  while (pos < text.size()) {
    const std::string_view name = readName(text, pos);
    if (name.empty()) {
      // Positions are counted from 1: "id,,name" fails at character 4.
      fail(why, "expected a field name at character " + std::to_string(pos + 1));
      return std::nullopt;
    }
    std::vector<Modifier> mods;
    if (!readModifiers(text, pos, mods, why)) return std::nullopt;
    if (pos < text.size() && text[pos] != ',') {
      fail(why, "unexpected '" + std::string(1, text[pos]) + "' after field " + std::string(name));
      return std::nullopt;
    }
    if (pos < text.size()) {
      ++pos;
      // A comma at the very end has to be caught here, since the loop would otherwise simply stop
      // and accept "id,".
      if (pos == text.size()) {
        fail(why, "the field list ends with ','");
        return std::nullopt;
      }
    }
    if (name == "picture") {
      if (!applyPicture(mods, fields, why)) return std::nullopt;
      continue;
    }
    // Unknown names are skipped without an error, along with their modifiers, though those must
    // still be well formed. "foo.bar(1),id" therefore sets only id.
    const bool known = name == "id" || name == "first_name" || name == "name";
    if (known && !mods.empty()) {
      fail(why, "field " + std::string(name) + " takes no modifiers");
      return std::nullopt;
    }
    if (name == "id") fields.id = true;
    if (name == "first_name") fields.firstName = true;
    if (name == "name") fields.name = true;
  }
  return fields;
}

}  // namespace qs
