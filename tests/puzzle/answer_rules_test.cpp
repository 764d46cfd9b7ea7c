// The rules of a level that need no scene: the pool, the slot size, the answer
// check with its hint target, and the star rating.
#include "puzzle/AnswerRules.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace {

using Words = std::vector<std::vector<std::string>>;

// Each inner list becomes one block, and both the words and the names inside them keep their
// order, which the pool and the check depend on.
Answer MakeAnswer(const Words& words) {
  Answer a;
  for (const auto& word : words) {
    Block b;
    for (const auto& name : word) b.emojis.push_back({name});
    a.blocks.push_back(b);
  }
  return a;
}

// Names("o", 3) gives o0, o1, o2, so a name shows its place in the file order.
std::vector<std::string> Names(const std::string& prefix, int n) {
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i) out.push_back(prefix + std::to_string(i));
  return out;
}

TEST(Pool, HoldsTheAnswerAndOptionsInFileOrderUpTo24) {
  LevelData big;
  big.answer = {MakeAnswer({{"a0", "a1"}, {"a2", "a3", "a4"}})};
  big.options = Names("o", 30);
  // Five answer emojis leave room for 19 options: o0 to o18 get in, and o19 to o29 are dropped.
  std::vector<std::string> want = Names("a", 5);
  for (const auto& o : Names("o", 19)) want.push_back(o);
  EXPECT_EQ(AnswerRules::PoolNames(big), want);
  EXPECT_EQ(AnswerRules::AnswerCount(big), 5);

  LevelData small;
  small.answer = {MakeAnswer({{"a0", "a1", "a2"}})};
  small.options = Names("o", 2);
  // Three answer emojis and two options make a pool of five: a short pool is not padded up to 24.
  EXPECT_EQ(AnswerRules::PoolNames(small), (std::vector<std::string>{"a0", "a1", "a2", "o0", "o1"}));
  EXPECT_EQ(AnswerRules::AnswerCount(small), 3);
}

TEST(Pool, OnlyTheFirstAnswerCountsForSlotsAndTiles) {
  LevelData level;
  level.answer = {MakeAnswer({{"a", "b"}}), MakeAnswer({{"c"}})};
  level.options = {"x"};
  EXPECT_EQ(AnswerRules::PoolNames(level), (std::vector<std::string>{"a", "b", "x"}));
  // Two slots, from the first answer alone; the "c" of the second answer gets neither a slot nor a
  // tile.
  EXPECT_EQ(AnswerRules::AnswerCount(level), 2);
}

// The size is what remains of 0.93 of the width after one spacing per slot, shared among the slots
// and capped at 90. Eight slots get 571 / 8 = 71.375, seven get 581 / 7 = 83, and six would get
// 98.5 but stay at 90.
TEST(SlotSize, ShrinksOnlyWhenNinetyDoesNotFit) {
  struct Case {
    float width, spacing;
    int count;
    float size;
  } cases[] = {
      {700, 10, 8, 71.375f},  // 0.93 * 700 - 80 = 571 < 720
      {700, 10, 7, 83.0f},    // 581 < 630
      {700, 10, 6, 90.0f},    // 591 >= 540
      {700, 10, 2, 90.0f},
  };
  for (const auto& c : cases)
    EXPECT_FLOAT_EQ(AnswerRules::SlotSize(c.width, c.spacing, c.count), c.size) << c.count << " slots";
}

// For a wrong row, ansEnd is the first slot that does not fit and ansAtEnd the emoji that belongs
// there. With the word A B C and the row B, X, the B is matched in slot 0, X fails in slot 1, and
// A is the first name still unmatched, so the result is 1 and "A".
TEST(Check, RowsAgainstTheAcceptedAnswers) {
  struct Case {
    const char* what;
    std::vector<Words> answers;
    AnswerRules::Row row;
    bool correct;
    int ansEnd;           // checked when not correct
    std::string ansAtEnd;
  } cases[] = {
      {"order inside a word is free", {{{"A", "B"}, {"C"}}}, {"B", "A", "C"}, true, 0, ""},
      {"words keep their order", {{{"A", "B"}, {"C"}}}, {"A", "C", "B"}, false, 1, "B"},
      {"an empty row lacks the first emoji", {{{"A", "B"}, {"C"}}}, {"", "", ""}, false, 0, "A"},
      {"the second word fails after the first fits", {{{"A", "B"}, {"C"}}}, {"B", "A", "X"}, false, 2, "C"},
      {"a repeated emoji is needed twice", {{{"A", "A"}}}, {"A", "A"}, true, 0, ""},
      {"one copy of a repeated emoji is not enough", {{{"A", "A"}}}, {"A", ""}, false, 1, "A"},
      {"the lacking name is the first not yet matched", {{{"A", "B", "C"}}}, {"B", "X", ""}, false, 1, "A"},
      {"neither answer fits: the target is the last tried",
       {{{"A"}, {"B"}}, {{"C", "D"}}}, {"X", "Y"}, false, 0, "C"},
      {"a shorter later answer fits with the last slot empty",
       {{{"A", "B"}, {"C", "D"}}, {{"E"}, {"F", "G"}}}, {"E", "G", "F", ""}, true, 0, ""},
      {"an answer fits only from the first slot",
       {{{"A", "B"}}, {{"C"}}}, {"", "C"}, false, 0, "C"},
  };
  for (const auto& c : cases) {
    std::vector<Answer> answers;
    for (const auto& words : c.answers) answers.push_back(MakeAnswer(words));
    AnswerRules::CheckResult r = AnswerRules::CheckAnswers(answers, c.row);
    EXPECT_EQ(r.correct, c.correct) << c.what;
    // A correct row has no hint target, so the 0 and "" in those cases are only fillers and are
    // not compared.
    if (!c.correct) {
      EXPECT_EQ(r.ansEnd, c.ansEnd) << c.what;
      EXPECT_EQ(r.ansAtEnd, c.ansAtEnd) << c.what;
    }
  }
}

TEST(Check, AWordWithoutEmojisFitsWhereItStands) {
  Block empty;
  AnswerRules::Row row{"A"};
  int end = -1;
  std::string lacking = "unchanged";
  // The word starts at slot 1, already past the end of this one-slot row. With no emojis to match
  // it succeeds without needing a slot, so the end equals the start and the lacking name is not
  // written.
  EXPECT_TRUE(AnswerRules::CheckForBlock(empty, row, 1, end, lacking));
  EXPECT_EQ(end, 1);
  EXPECT_EQ(lacking, "unchanged");
}

// The order of the rows decides. Without the solve, no wrong row and under 30 s gives 3 stars; at
// most one wrong row and under 40 s gives 2; the rest gives 1. A faultless 30.0 s misses the first
// row but still meets the second.
TEST(Rating, FirstMatchingRowOfTheTableWins) {
  struct Case {
    bool solve;
    int wrong;
    float seconds;
    int stars, coins;
  } cases[] = {
      {false, 0, 25.0f, 3, 5},
      {false, 0, 30.0f, 2, 3},   // 30 s is not under 30
      {false, 1, 35.0f, 2, 3},
      {false, 1, 40.0f, 1, 1},   // 40 s is not under 40
      {false, 2, 35.0f, 1, 1},
      {false, 0, 45.0f, 1, 1},
      {true, 4, 300.0f, 3, 5},   // the solve earns the top rating whatever came before
  };
  for (const auto& c : cases) {
    AnswerRules::Rating r = AnswerRules::Rate(c.solve, c.wrong, c.seconds);
    EXPECT_EQ(r.stars, c.stars) << c.wrong << " wrong, " << c.seconds << " s, solve " << c.solve;
    EXPECT_EQ(r.coins, c.coins) << c.wrong << " wrong, " << c.seconds << " s, solve " << c.solve;
  }
}

}  // namespace
