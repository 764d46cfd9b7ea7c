/*
 * Works out the counts, names and sizes a board is built from, and judges the placed tiles against
 * the level's answers. CheckAnswers walks an answer's blocks from left to right along the row,
 * each block starting where the last one ended, and CheckForBlock accepts a block's emojis in any
 * order inside its own stretch.
 */
#include "puzzle/AnswerRules.h"

namespace AnswerRules {

int AnswerCount(const LevelData& level) {
  if (level.answer.empty()) return 0;
  int n = 0;
  for (const auto& b : level.answer[0].blocks) n += int(b.emojis.size());
  return n;
}

std::vector<std::string> PoolNames(const LevelData& level) {
  std::vector<std::string> names;
  if (!level.answer.empty())
    for (const auto& b : level.answer[0].blocks)
      for (const auto& e : b.emojis) names.push_back(e.emojiName);
  // The answer's own emojis went in first and are not cut: an answer of 8 leaves room for 16
  // options.
  for (const auto& o : level.options) {
    if (names.size() > 23) break;  // 24 tiles at most
    names.push_back(o);
  }
  return names;
}

float SlotSize(float rowWidth, float spacing, int answerCount) {
  if (answerCount <= 0) return 90;
  // A row of 720 with spacing 10 and 8 slots leaves 669.6 - 80 = 589.6; eight slots of 90 need
  // 720, so each shrinks to 73.7.
  float space = 0.93f * rowWidth - spacing * answerCount;
  return answerCount * 90 > space ? space / answerCount : 90;
}

bool CheckForBlock(const Block& block, const Row& row, int start, int& end, std::string& lacking) {
  const int n = int(block.emojis.size());
  const int stop = start + n;
  // Each emoji of the block can be matched once, so a name that occurs twice needs two tiles.
  std::vector<bool> used(n, false);
  if (n == 0) {
    end = start;
    return true;
  }
  for (int i = start; i < stop; ++i) {
    const std::string* inSlot = i < int(row.size()) && !row[i].empty() ? &row[i] : nullptr;
    int match = -1;
    for (int j = 0; j < n && inSlot; ++j)
      if (!used[j] && block.emojis[j].emojiName == *inSlot) { match = j; break; }
    if (match < 0) {
      for (int j = 0; j < n; ++j)
        if (!used[j]) { lacking = block.emojis[j].emojiName; break; }
      // On failure end is the first slot that is empty or does not match, and lacking names the
      // first emoji of the block still unmatched.
      end = i;
      return false;
    }
    used[match] = true;
  }
  end = stop;
  return true;
}

CheckResult CheckAnswers(const std::vector<Answer>& answers, const Row& row, CheckResult r) {
  r.correct = false;
  for (const auto& answer : answers) {
    int pos = 0;
    bool fits = true;
    for (const auto& block : answer.blocks) {
      r.ansEnd = pos;
      if (!CheckForBlock(block, row, pos, r.ansEnd, r.ansAtEnd)) {
        fits = false;
        break;
      }
      pos = r.ansEnd;
    }
    // An answer without blocks would fit every row, so it does not count.
    if (fits && !answer.blocks.empty()) {
      r.correct = true;
      return r;
    }
  }
  return r;
}

Rating Rate(bool solveUsed, int wrong, float t) {
  if (solveUsed) return {3, 5};
  if (wrong == 0 && t < 30) return {3, 5};
  if (wrong <= 1 && t < 40) return {2, 3};
  return {1, 1};
}

}  // namespace AnswerRules
