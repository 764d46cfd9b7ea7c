#pragma once
// The rules of one level that need no scene: the pool, the slot size, the answer
// check and the star rating. GameMnager runs them on its board.
#include <string>
#include <vector>

#include "progress/LevelData.h"

namespace AnswerRules {

// Names in the row, slot by slot; an empty string is an empty slot.
using Row = std::vector<std::string>;

// The first answer's names block by block, then options in file order until the
// pool holds 24 (the answer's emojis always among them).
std::vector<std::string> PoolNames(const LevelData& level);
int AnswerCount(const LevelData& level);

// Side of one answer slot for a row of width w and layout spacing s.
float SlotSize(float rowWidth, float spacing, int answerCount);

struct CheckResult {
  bool correct = false;
  int ansEnd = 0;           // where the last answer tried stopped fitting
  std::string ansAtEnd;     // the name its failing word still lacks
};

// One word against the slots from `start`: true with end = start + its size when
// the slots hold exactly its emojis in any order; else end is the failing slot and
// lacking is the first of its emojis not matched.
bool CheckForBlock(const Block& block, const Row& row, int start, int& end, std::string& lacking);
// Every accepted answer in file order; the first that fits wins. When none fits,
// ansEnd/ansAtEnd describe where the last one failed. `previous` carries the
// values of an earlier check for an answer that has no blocks.
CheckResult CheckAnswers(const std::vector<Answer>& answers, const Row& row,
                         CheckResult previous = {});

struct Rating {
  int stars;
  int coins;
};
// First match wins: solve used 3/5; no wrong row under 30 s 3/5; at most one
// wrong row under 40 s 2/3; otherwise 1/1.
Rating Rate(bool solveUsed, int wrongMoves, float seconds);

}  // namespace AnswerRules
