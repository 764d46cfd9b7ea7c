/*
 * Reads families of tiles that can stand for one another and answers which tiles are
 * interchangeable for a given word. Parse stores the valid families and indexes them by member;
 * the queries go from a tile to its families through that index. Each query first asks AppliesTo,
 * since a family may be limited to some words, barred from others, or depend on how many tiles the
 * word has. Words are compared as keys, so callers should pass them through WordKey first.
 */
#include "quibbly_tools/family_table.h"

#include <algorithm>

#include "quibbly_tools/content_table.h"

namespace quibbly::tools {

// A listed word also counts at either end of a longer one: SUN and FLOWER both match SUNFLOWER.
// Under three letters only equality counts, so TO does not match TOMATO.
bool WordNamed(std::string_view word, std::string_view listed) {
  if (word == listed) return true;
  if (listed.size() < 3 || word.size() <= listed.size()) return false;
  return word.substr(0, listed.size()) == listed ||
         word.substr(word.size() - listed.size()) == listed;
}

// Stricter than WordNamed: CAT takes CATS and BOX takes BOXES, but CAT does not take CATTLE.
bool WordOrPlural(std::string_view word, std::string_view listed) {
  if (word.substr(0, listed.size()) != listed) return false;
  const auto rest = word.substr(listed.size());
  return rest.empty() || rest == "S" || rest == "ES";
}

// The checks run in order: a look-alike family ignores the word, 'only' must match if given, and a
// match in 'not' overrules it. For a category family with only FLOWER, the word SUNFLOWER passes
// with two tiles but not with one, while FLOWERS passes with one.
bool Family::AppliesTo(std::string_view word, std::size_t tiles) const {
  if (lookalike) return true;
  const auto named = [&](const std::vector<std::string>& words) {
    return std::any_of(words.begin(), words.end(), [&](const std::string& w) { return WordNamed(word, w); });
  };
  if (!only.empty() && !named(only)) return false;
  if (tiles < 2 && !NamesWhole(word)) return false;  // one tile for a compound shows the compound's own kind
  return !named(never);
}

bool Family::NamesWhole(std::string_view word) const {
  return !category ||
         std::any_of(only.begin(), only.end(), [&](const std::string& w) { return WordOrPlural(word, w); });
}

// Reports problems and carries on. An unknown tile costs only that member, while a faulty
// definition drops the whole family.
FamilyTable FamilyTable::Parse(std::string_view text, const std::string& file, const NameCheck& known,
                               std::vector<Diagnostic>& diags) {
  FamilyTable table;
  for (const auto& entry : ReadTableLines(text, file, diags)) {
    const auto error = [&](std::string message) {
      diags.push_back({file, entry.line, std::move(message), false});
    };
    // Only stored families are found, so a definition dropped for an error does not make a later
    // one of the same name a repeat.
    if (table.Find(entry.key)) {
      error("the family '" + entry.key + "' is defined twice");
      continue;
    }
    Family family;
    family.name = entry.key;
    family.line = entry.line;
    // "members ; only WORDS ; not WORDS"
    std::vector<std::string> parts;
    std::size_t start = 0;
    // Runs at least once, so parts[0] exists even for an empty value.
    while (true) {
      const auto semi = entry.value.find(';', start);
      parts.push_back(entry.value.substr(start, semi == std::string::npos ? std::string::npos : semi - start));
      if (semi == std::string::npos) break;
      start = semi + 1;
    }
    for (const auto& token : TableTokens(parts[0])) {
      const std::string name = known(token);
      if (name.empty()) {
        error("unknown emoji '" + token + "' in the family '" + entry.key + "'");
      } else if (std::find(family.members.begin(), family.members.end(), name) == family.members.end()) {
        family.members.push_back(name);
      }
    }
    for (std::size_t i = 1; i < parts.size(); ++i) {
      auto words = TableTokens(parts[i]);
      if (words.size() == 1 && words[0] == "lookalike") {
        family.lookalike = true;
        continue;
      }
      if (words.size() == 1 && words[0] == "category") {
        family.category = true;
        continue;
      }
      if (words.empty() || (words[0] != "only" && words[0] != "not")) {
        error("after ';' comes 'only WORDS', 'not WORDS', 'category' or 'lookalike'");
        continue;
      }
      // Several 'only' or 'not' parts add up. The words are folded with WordKey because the
      // matching compares keys.
      auto& list = words[0] == "only" ? family.only : family.never;
      for (std::size_t w = 1; w < words.size(); ++w) list.push_back(WordKey(words[w]));
    }
    // AppliesTo accepts a look-alike family before it reads these lists, so they would have no
    // effect.
    if (family.lookalike && (!family.only.empty() || !family.never.empty())) {
      error("the look-alike family '" + entry.key + "' holds for every word: drop its 'only' or 'not'");
      continue;
    }
    // NamesWhole looks for a category's own words in 'only'; with none listed it would be false
    // for every word.
    if (family.category && (family.lookalike || family.only.empty())) {
      error("the category family '" + entry.key + "' needs 'only' with the words that name its category");
      continue;
    }
    if (family.members.size() < 2) {
      error("the family '" + entry.key + "' needs two members or more");
      continue;
    }
    // Must come before the push_back: the current size is the position this family is about to
    // take.
    for (const auto& m : family.members) table.by_member_[m].push_back(table.families_.size());
    table.families_.push_back(std::move(family));
  }
  return table;
}

const Family* FamilyTable::Find(std::string_view name) const {
  for (const auto& f : families_)
    if (f.name == name) return &f;
  return nullptr;
}

// Merges the other members of every family that applies. The tile itself is left out, and a tile
// without an applicable family gives an empty set.
std::set<std::string> FamilyTable::Kin(const std::string& tile, std::string_view word, std::size_t tiles) const {
  std::set<std::string> kin;
  const auto it = by_member_.find(tile);
  if (it == by_member_.end()) return kin;
  for (std::size_t i : it->second) {
    const Family& f = families_[i];
    if (!f.AppliesTo(word, tiles)) continue;
    for (const auto& m : f.members)
      if (m != tile) kin.insert(m);
  }
  return kin;
}

std::vector<std::string> FamilyTable::FamiliesOf(const std::string& tile, std::string_view word,
                                                 std::size_t tiles) const {
  std::vector<std::string> names;
  const auto it = by_member_.find(tile);
  if (it == by_member_.end()) return names;
  for (std::size_t i : it->second)
    if (families_[i].AppliesTo(word, tiles)) names.push_back(families_[i].name);
  return names;
}

// One shared family is enough, but it must also name the whole word. Two members of a category
// family with only FLOWER are one thing for FLOWER, yet not for SUNFLOWER, even with two tiles,
// where Kin would still list them.
bool FamilyTable::OneThing(const std::string& a, const std::string& b, std::string_view word,
                           std::size_t tiles) const {
  const auto it = by_member_.find(a);
  if (it == by_member_.end()) return false;
  return std::any_of(it->second.begin(), it->second.end(), [&](std::size_t i) {
    const Family& f = families_[i];
    return f.AppliesTo(word, tiles) && f.NamesWhole(word) &&
           std::find(f.members.begin(), f.members.end(), b) != f.members.end();
  });
}

// True when the tiles share at least one applicable family and all such families are look-alikes.
bool FamilyTable::OnlyLookAlike(const std::string& a, const std::string& b, std::string_view word,
                                std::size_t tiles) const {
  const auto it = by_member_.find(a);
  if (it == by_member_.end()) return false;
  bool together = false;
  for (std::size_t i : it->second) {
    const Family& f = families_[i];
    if (!f.AppliesTo(word, tiles) || std::find(f.members.begin(), f.members.end(), b) == f.members.end()) continue;
    // A single shared family of another kind settles the answer, whatever was found before.
    if (!f.lookalike) return false;
    together = true;
  }
  return together;
}

}  // namespace quibbly::tools
