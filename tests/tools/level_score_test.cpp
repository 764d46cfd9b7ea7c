// The difficulty figure of levelscore: what counts as a literal tile, and that a pun,
// a bigger pool and near misses each make a level score higher while a doubled tile
// does not.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quibbly_tools/catalogue.h"
#include "quibbly_tools/glossary.h"
#include "quibbly_tools/level_score.h"

using namespace quibbly::tools;

namespace {

const Catalogue& Installed() {
  static const Catalogue cat = Catalogue::Load(QUIBBLY_CATALOGUE);
  return cat;
}

Glossary SmallGlossary() {
  std::vector<Diagnostic> diags;
  auto g = Glossary::Parse("AND = plus @ 5\nstand-ins = plus\n", "glossary.txt",
                           [](const std::string& t) { return t; }, diags);
  EXPECT_TRUE(diags.empty());
  return g;
}

// A level of one word per block; `pool_extra` are the options.
std::string Level(const std::string& question, const std::vector<std::vector<std::string>>& words,
                  const std::vector<std::string>& options) {
  std::string blocks;
  for (const auto& w : words) {
    std::string emojis;
    for (const auto& e : w) emojis += std::string(emojis.empty() ? "" : ",") + R"({"emojiName":")" + e + R"("})";
    blocks += std::string(blocks.empty() ? "" : ",") + R"({"emojis":[)" + emojis + R"(],"emojisString":""})";
  }
  std::string opts;
  for (const auto& o : options) opts += std::string(opts.empty() ? "" : ",") + "\"" + o + "\"";
  return R"({"question":")" + question + R"(","options":[)" + opts + R"(],"answer":[{"blocks":[)" + blocks + "]}]}";
}

double ScoreOf(const LevelScorer& scorer, const std::string& text) {
  LevelScore s;
  std::string error;
  EXPECT_TRUE(scorer.Score(text, s, error)) << error;
  return s.score;
}

}  // namespace

TEST(LevelScore, WhatCountsAsLiteral) {
  const Glossary glossary = SmallGlossary();
  const LevelScorer scorer(Installed(), &glossary);
  struct Case {
    const char* tile;
    const char* word;
    double literal;
  } cases[] = {
      {"dog", "DOG", 1},            // the name is the word
      {"cat_face", "CATS", 1},      // a plural of a word of the name
      {"house", "DOGHOUSE", 1},     // part of a compound
      {"honeybee", "BE", 0},        // a pun
      {"plus", "AND", 0.75},        // a taught stand-in
      {"plus", "MORE", 0},          // the same tile for a word it does not stand for
      {"no_such_tile", "DOG", 0},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(scorer.Literal(c.tile, c.word), c.literal) << c.tile << " " << c.word;
}

TEST(LevelScore, PunsPoolsAndNearMissesScoreHigher) {
  const LevelScorer scorer(Installed(), nullptr);
  const double literal = ScoreOf(scorer, Level("DOG", {{"dog"}}, {"rocket", "guitar"}));
  const double pun = ScoreOf(scorer, Level("BE", {{"honeybee"}}, {"rocket", "guitar"}));
  const double bigger = ScoreOf(scorer, Level("DOG", {{"dog"}}, {"rocket", "guitar", "anchor", "bell"}));
  const double near = ScoreOf(scorer, Level("DOG", {{"dog"}}, {"cow", "pig"}));
  EXPECT_GT(pun, literal);
  EXPECT_GT(bigger, literal);
  EXPECT_GT(near, literal);
  // A plural's second copy of a tile is no new find.
  EXPECT_DOUBLE_EQ(ScoreOf(scorer, Level("DOGS", {{"dog", "dog"}}, {"rocket", "guitar"})) - 0.1, literal);

  LevelScore s;
  std::string error;
  ASSERT_TRUE(scorer.Score(Level("DOG", {{"dog"}}, {"cow", "pig", "rocket"}), s, error)) << error;
  EXPECT_EQ(s.slots, 1);
  EXPECT_EQ(s.pool, 4);
  EXPECT_EQ(s.near_misses, 2);  // cow and pig are mammals like the dog; the rocket is not
  EXPECT_DOUBLE_EQ(s.indirect, 0);
}

TEST(LevelScore, MalformedLevelsAreRefused) {
  const LevelScorer scorer(Installed(), nullptr);
  LevelScore s;
  std::string error;
  EXPECT_FALSE(scorer.Score("not json", s, error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(scorer.Score(R"({"question":"A B","options":[],"answer":[{"blocks":[{"emojis":[],"emojisString":""}]}]})", s, error));
  EXPECT_FALSE(scorer.Score(R"({"question":"A","options":[],"answer":[]})", s, error));
}

TEST(LevelScore, CurveIsTheMeanOfEqualRuns) {
  EXPECT_EQ(Curve({1, 3, 5, 7}, 2), (std::vector<double>{2, 6}));
  EXPECT_EQ(Curve({4}, 10), (std::vector<double>{4}));
  EXPECT_TRUE(Curve({}, 10).empty());
}
