// The shared word list (content/levels/words.txt): how a word is spelled with one
// tile, the same in every level that names it. A level writes `@WORLD` where the
// word goes; the compiler turns it into every listed tile that reaches the pool.
//
//   WORLD = globe_showing_europe_africa | @globes
//   HOT = fire | hot_pepper | hot_face
//
// Alternatives are separated by ' | '; `@family` stands for the members of a family
// of the family table, in its order.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "quibbly_tools/catalogue.h"
#include "quibbly_tools/family_table.h"
#include "quibbly_tools/level_source.h"

namespace quibbly::tools {

class WordList {
 public:
  // Errors (file and line) go to `diags`: unknown emojis or families, a word defined
  // twice, an entry without tiles.
  static WordList Parse(std::string_view text, const std::string& file, const Catalogue& catalogue,
                        const FamilyTable& families, std::vector<Diagnostic>& diags);

  // The tiles of a word (its name as written after '@'), first the preferred one;
  // nullptr for a word that is not listed.
  const std::vector<std::string>* Find(std::string_view word) const;

  const std::map<std::string, std::vector<std::string>, std::less<>>& words() const { return words_; }

 private:
  std::map<std::string, std::vector<std::string>, std::less<>> words_;
};

}  // namespace quibbly::tools
