// A difficulty figure for a compiled level, so that authors can see whether the levels
// get harder within a stage and from one stage to the next (tools/levelscore).
//
// The figure adds what a new player has to do:
// - find more tiles: one point a different tile of the row (a plural's second copy of
//   a tile is no new find, so a list of doubled tiles is not made hard by its length);
// - see through a pun, rebus or association: up to four points, for the share of the
//   row's tiles whose catalogue name does not hold the word they spell (a taught
//   stand-in of the glossary counts a quarter);
// - scan a bigger pool: 0.1 a tile;
// - tell the answer from near misses: 0.15 a decoy of the same catalogue subgroup as
//   an answer tile (another fruit beside the apple).
// The reading that looks most literal counts, over every accepted answer.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quibbly::tools {

class Catalogue;
class Glossary;

struct LevelScore {
  std::string question;
  int slots = 0;
  int distinct = 0;  // different tiles in the row
  int words = 0;
  int pool = 0;
  int near_misses = 0;
  double indirect = 0;  // 0 (every tile names its word) .. 1 (none does)
  double score = 0;
};

class LevelScorer {
 public:
  // `glossary` may be null (no stand-ins are known then).
  LevelScorer(const Catalogue& catalogue, const Glossary* glossary);

  // The figure of one level file's text; false with `error` when it is not a
  // well-formed level.
  bool Score(std::string_view json_text, LevelScore& out, std::string& error) const;

  // How much of `word` (a word key, WordKey) the tile's catalogue name spells:
  // 1 when a word of the name (three letters or more, or the word itself in the
  // singular) is part of it, 0.75 for a glossary stand-in of the word, else 0.
  double Literal(const std::string& tile, const std::string& word) const;

 private:
  const Catalogue& catalogue_;
  const Glossary* glossary_;
};

// The mean of `values` in `parts` equal runs (a stage's curve: ten runs of ten).
std::vector<double> Curve(const std::vector<double>& values, int parts);

}  // namespace quibbly::tools
