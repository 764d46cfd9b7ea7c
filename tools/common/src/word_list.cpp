/*
 * Builds a table from words to the emoji tiles they stand for. Parse resolves the tokens of each
 * entry through the catalogue or the family table and reports what it cannot use; Find then looks
 * a word up.
 */
#include "quibbly_tools/word_list.h"

#include <algorithm>

#include "quibbly_tools/content_table.h"

namespace quibbly::tools {

WordList WordList::Parse(std::string_view text, const std::string& file, const Catalogue& catalogue,
                         const FamilyTable& families, std::vector<Diagnostic>& diags) {
  WordList list;
  for (const auto& entry : ReadTableLines(text, file, diags)) {
    const auto error = [&](std::string message) {
      diags.push_back({file, entry.line, std::move(message), false});
    };
    if (list.words_.count(entry.key)) {
      error("the word '" + entry.key + "' is defined twice");
      // The first definition stays in force.
      continue;
    }
    std::vector<std::string> tiles;
    const auto add = [&](const std::string& name) {
      // Keeps the first position of a tile that is named twice or belongs to several families.
      if (std::find(tiles.begin(), tiles.end(), name) == tiles.end()) tiles.push_back(name);
    };
    for (const auto& token : TableTokens(entry.value)) {
      if (token == "|") continue;
      if (token[0] == '@') {
        if (const Family* f = families.Find(token.substr(1))) {
          for (const auto& m : f->members) add(m);
        } else {
          // Only this token is lost: the word is still stored if other tokens give it tiles.
          error("unknown family '" + token.substr(1) + "' in the word '" + entry.key + "'");
        }
      } else if (const auto* e = catalogue.Resolve(token)) {
        add(e->name);
      } else {
        error("unknown emoji '" + token + "' in the word '" + entry.key + "'");
      }
    }
    if (tiles.empty()) {
      error("the word '" + entry.key + "' has no tiles");
      continue;
    }
    list.words_.emplace(entry.key, std::move(tiles));
  }
  return list;
}

// Returns null for an unknown word. The pointer leads into the list, so it must not outlive it.
const std::vector<std::string>* WordList::Find(std::string_view word) const {
  const auto it = words_.find(word);
  return it == words_.end() ? nullptr : &it->second;
}

}  // namespace quibbly::tools
