// The glossary of stand-ins (content/levels/glossary.txt): the tiles that spell small
// words by sound or by sign (AND = plus, TO = keycap_2), each taught by one easy level
// before any other level uses it.
//
//   AND = plus @ 5
//   I = eye | eyes @ 40
//   stand-ins = plus on_arrow keycap_2 ...
//
// "WORD = tiles @ LEVEL": the tiles (' | ' between them) that may spell WORD alone,
// and the level file number that introduces them. The `stand-ins` line lists the
// sign tiles that stand for a word only through the glossary: one of them spelling a
// word alone must be a glossary entry of that word.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "quibbly_tools/level_source.h"

namespace quibbly::tools {

struct GlossaryEntry {
  std::string word;  // a word key (WordKey)
  std::vector<std::string> tiles;
  int level = 0;     // the level that introduces the stand-in
  int line = 0;
};

class Glossary {
 public:
  using NameCheck = std::function<std::string(const std::string& token)>;

  static Glossary Parse(std::string_view text, const std::string& file, const NameCheck& known,
                        std::vector<Diagnostic>& diags);

  const GlossaryEntry* Find(std::string_view word) const;
  bool IsStandIn(const std::string& tile) const { return stand_ins_.count(tile) > 0; }
  const std::map<std::string, GlossaryEntry, std::less<>>& entries() const { return entries_; }

 private:
  std::map<std::string, GlossaryEntry, std::less<>> entries_;
  std::set<std::string> stand_ins_;
};

}  // namespace quibbly::tools
