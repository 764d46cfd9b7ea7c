/*
 * Builds the emoji catalogue from emoji test entries or from its own JSON text, writes it back as
 * JSON, and looks emojis up by name or by characters. Entries sit in one list in source order, and
 * three indexes (name, exact characters, characters without variation selectors) hold positions in
 * that list. Both builders put entries in through Add, which keeps the list and the indexes in
 * step. Lookups answer null for an unknown token, while a malformed source throws. Suggest serves
 * the error messages with names close to a mistyped token.
 */
#include "quibbly_tools/catalogue.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "quibbly_tools/naming.h"
#include "quibbly_tools/read_file.h"
#include "quibbly_tools/utf8.h"

namespace quibbly::tools {

// Does not look for repeats itself: FromEmojiTest and Parse refuse a repeated name before they
// call it. The index is read before push_back, so it is the position the new entry will get, and
// the move comes last because the three emplace calls still read the entry's strings.
void Catalogue::Add(CatalogueEntry entry) {
  const std::size_t index = entries_.size();
  by_name_.emplace(entry.name, index);
  by_chars_.emplace(entry.chars, index);
  by_stripped_.emplace(StripVariationSelectors(entry.chars), index);
  entries_.push_back(std::move(entry));
}

// Throws at the first entry that cannot be named or whose name is taken, so a catalogue is
// returned complete or not at all.
Catalogue Catalogue::FromEmojiTest(const std::vector<EmojiTestEntry>& list) {
  Catalogue cat;
  // Points into `list`, which outlives the loop, so that a clash can quote both source lines.
  std::map<std::string, const EmojiTestEntry*> seen;
  for (const auto& e : list) {
    if (!IsCatalogued(e)) continue;
    CatalogueEntry entry;
    entry.name = EmojiName(e.readable);
    if (entry.name.empty()) {
      throw std::runtime_error("emoji test list line " + std::to_string(e.line) + ": '" +
                               e.readable + "' gives an empty name");
    }
    // Different readable names can fold into one name, since case and punctuation are lost: "red
    // heart" and "Red-Heart" both give red_heart. Lookups by name need one entry a name, so a
    // clash stops the build.
    if (auto [it, fresh] = seen.emplace(entry.name, &e); !fresh) {
      throw std::runtime_error("duplicate emoji name '" + entry.name + "': line " +
                               std::to_string(it->second->line) + " '" + it->second->readable +
                               "' and line " + std::to_string(e.line) + " '" + e.readable + "'");
    }
    entry.codepoints = e.codepoints;
    entry.chars = EncodeUtf8(e.codepoints);
    entry.group = e.group;
    entry.subgroup = e.subgroup;
    entry.readable = e.readable;
    cat.Add(std::move(entry));
  }
  return cat;
}

std::string Catalogue::ToJsonText() const {
  // The ordered JSON type keeps insertion order, so the written file follows the catalogue's
  // order; the plain type would sort by name.
  nlohmann::ordered_json root = nlohmann::ordered_json::object();
  for (const auto& e : entries_) {
    nlohmann::ordered_json cps = nlohmann::ordered_json::array();
    for (char32_t cp : e.codepoints) cps.push_back(CodePointHex(cp));
    root[e.name] = {{"codepoints", cps},
                    {"chars", e.chars},
                    {"group", e.group},
                    {"subgroup", e.subgroup},
                    {"readable", e.readable}};
  }
  // One entry per line keeps the file readable and diffable.
  std::string out = "{\n";
  bool first = true;
  for (const auto& [name, value] : root.items()) {
    if (!first) out += ",\n";
    first = false;
    out += "  " + nlohmann::ordered_json(name).dump() + ": " +
           value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::strict);
  }
  out += "\n}\n";
  return out;
}

// Stops at the first bad entry with an exception that names it.
Catalogue Catalogue::Parse(std::string_view text) {
  const auto root = nlohmann::ordered_json::parse(text);  // throws parse_error
  if (!root.is_object()) throw std::runtime_error("the catalogue is not a JSON object");
  Catalogue cat;
  for (const auto& item : root.items()) {
    // Named references, not a structured binding: the lambda below captures them.
    const std::string& name = item.key();
    const auto& value = item.value();
    // Does not return, so the code after each check may rely on what was checked.
    const auto fail = [&](const std::string& what) {
      throw std::runtime_error("catalogue entry '" + name + "': " + what);
    };
    if (!value.is_object()) fail("not an object");
    CatalogueEntry e;
    e.name = name;
    const auto str = [&](const char* key) {
      auto it = value.find(key);
      if (it == value.end() || !it->is_string()) fail(std::string("missing string '") + key + "'");
      return it->get<std::string>();
    };
    e.chars = str("chars");
    e.group = str("group");
    e.subgroup = str("subgroup");
    e.readable = str("readable");
    auto cps = value.find("codepoints");
    if (cps == value.end() || !cps->is_array() || cps->empty()) fail("missing 'codepoints'");
    for (const auto& hex : *cps) {
      if (!hex.is_string()) fail("a code point is not a string");
      e.codepoints.push_back(static_cast<char32_t>(std::stoul(hex.get<std::string>(), nullptr, 16)));
    }
    // The file states each emoji twice, and this catches an edit to only one of them: "1F600" must
    // encode to exactly the bytes F0 9F 98 80 held in 'chars'.
    if (EncodeUtf8(e.codepoints) != e.chars) fail("'chars' does not match 'codepoints'");
    if (cat.Find(name)) fail("repeated");
    cat.Add(std::move(e));
  }
  return cat;
}

// Puts the path in front of every message, because Parse knows only the text.
Catalogue Catalogue::Load(const std::string& path) {
  std::string text, reason;
  if (!ReadWholeFile(path, text, reason)) throw std::runtime_error(path + ": the emoji catalogue " + reason);
  try {
    return Parse(text);
  } catch (const std::exception& e) {
    throw std::runtime_error(path + ": " + e.what());
  }
}

const CatalogueEntry* Catalogue::Find(std::string_view name) const {
  auto it = by_name_.find(std::string(name));
  return it == by_name_.end() ? nullptr : &entries_[it->second];
}

// Exact characters win. Only then are variation selectors ignored on both sides, so a heart typed
// as U+2764 alone still finds an entry stored as U+2764 U+FE0F.
const CatalogueEntry* Catalogue::FindByChars(std::string_view chars) const {
  if (auto it = by_chars_.find(std::string(chars)); it != by_chars_.end()) return &entries_[it->second];
  auto it = by_stripped_.find(StripVariationSelectors(chars));
  return it == by_stripped_.end() ? nullptr : &entries_[it->second];
}

const CatalogueEntry* Catalogue::Resolve(std::string_view token) const {
  if (const auto* e = Find(token)) return e;
  return FindByChars(token);
}

namespace {

// Levenshtein distance over two rows: prev[j] is the cost of turning the letters of `a` handled so
// far into the first j letters of `b`. Any result above `cap` means only "too far".
std::size_t EditDistance(std::string_view a, std::string_view b, std::size_t cap) {
  std::vector<std::size_t> prev(b.size() + 1), cur(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) prev[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    cur[0] = i;
    std::size_t row_min = cur[0];
    for (std::size_t j = 1; j <= b.size(); ++j) {
      cur[j] = std::min({prev[j] + 1, cur[j - 1] + 1, prev[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
      row_min = std::min(row_min, cur[j]);
    }
    // The smallest value of a row never falls in later rows, so the final distance must exceed the
    // cap too.
    if (row_min > cap) return cap + 1;
    // After the swap the finished row is in `prev`, which is why the result is read from there.
    std::swap(prev, cur);
  }
  return prev[b.size()];
}

}  // namespace

std::vector<std::string> Catalogue::Suggest(std::string_view token, std::size_t max) const {
  std::vector<std::string> out;
  std::string normal;
  // When the token cannot be normalised, `normal` stays empty and the raw token is compared
  // instead.
  try {
    normal = EmojiName(token);  // "Red Heart", "red-heart" -> red_heart
  } catch (const std::exception&) {
  }
  // A token that only differs in case or separators has one suggestion: its name.
  if (!normal.empty() && normal != token && Find(normal)) return {normal};
  const std::string probe = normal.empty() ? std::string(token) : normal;
  // Longer names may hold more typos: 2 edits up to 11 characters, 3 from 12, 4 from 16.
  const std::size_t cap = std::max<std::size_t>(2, probe.size() / 4);
  std::vector<std::pair<std::size_t, std::string>> scored;
  for (const auto& e : entries_) {
    // A length difference beyond the cap already needs more edits than allowed. The test adds
    // instead of subtracting because unsigned sizes would wrap.
    if (e.name.size() > probe.size() + cap || probe.size() > e.name.size() + cap) continue;
    const std::size_t d = EditDistance(probe, e.name, cap);
    if (d <= cap) scored.emplace_back(d, e.name);
  }
  // Stable, so names at the same distance stay in catalogue order and the suggestions do not vary
  // between runs.
  std::stable_sort(scored.begin(), scored.end(),
                   [](const auto& x, const auto& y) { return x.first < y.first; });
  for (const auto& [d, name] : scored) {
    if (out.size() >= max) break;
    if (std::find(out.begin(), out.end(), name) == out.end()) out.push_back(name);
  }
  return out;
}

}  // namespace quibbly::tools
