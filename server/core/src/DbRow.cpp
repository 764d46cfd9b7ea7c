/*
 * Converts a cell to the type the caller wants, whichever type the database driver delivered; a
 * null reads as 0, empty text or false.
 */
#include "server/DbRow.h"

#include <charconv>
#include <stdexcept>

namespace qs {

// Doubles lose their fraction. For the text "123.0" from_chars stops at the point, so the whole
// text is not consumed and stod reads it as 123.
int64_t DbRow::i64(size_t i) const {
  const DbValue& v = cells_.at(i);
  if (auto n = std::get_if<int64_t>(&v)) return *n;
  if (auto d = std::get_if<double>(&v)) return static_cast<int64_t>(*d);
  if (auto s = std::get_if<std::string>(&v)) {
    int64_t n = 0;
    auto [end, ec] = std::from_chars(s->data(), s->data() + s->size(), n);
    if (ec == std::errc() && end == s->data() + s->size()) return n;
    // numeric sums come back as "123" or "123.0"
    return static_cast<int64_t>(std::stod(*s));
  }
  return 0;
}

std::string DbRow::str(size_t i) const {
  const DbValue& v = cells_.at(i);
  if (auto s = std::get_if<std::string>(&v)) return *s;
  if (auto n = std::get_if<int64_t>(&v)) return std::to_string(*n);
  // Doubles come out with six decimals: 1.5 becomes "1.500000".
  if (auto d = std::get_if<double>(&v)) return std::to_string(*d);
  return {};
}

bool DbRow::boolean(size_t i) const {
  const DbValue& v = cells_.at(i);
  // Text is true for these three spellings and false for the rest.
  if (auto s = std::get_if<std::string>(&v)) return *s == "t" || *s == "true" || *s == "1";
  return i64(i) != 0;
}

}  // namespace qs
