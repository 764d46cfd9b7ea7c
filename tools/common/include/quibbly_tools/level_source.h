// The authored level source (content/levels/stageNN.txt, see content/levels/README.md)
// and its compilation to the JSON level files.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "quibbly_tools/catalogue.h"

namespace quibbly::tools {

inline constexpr int kLevelsPerStage = 100;
inline constexpr int kStageCount = 14;
inline constexpr int kMaxSlots = 8;    // emojis in the first answer
inline constexpr int kPoolSize = 24;   // tiles in the pool
inline constexpr int kMaxAnswers = 64; // accepted answers of a level, alternatives expanded

class WordList;
class FamilyTable;

struct Diagnostic {
  std::string file;  // as given (usually the file name)
  int line = 0;      // 0: the file as a whole
  std::string message;
  bool warning = false;
  // "stage03.txt:17: unknown emoji 'cat_fase' (did you mean 'cat_face'?)"
  // "stage03.txt:17: warning: ..."
  std::string Format() const;
};

// One word of an answer: catalogue names, in order.
using SourceWord = std::vector<std::string>;
using SourceAnswer = std::vector<SourceWord>;

struct SourceLevel {
  int line = 0;
  std::string question;
  std::vector<SourceAnswer> answers;
  std::vector<std::string> options;  // catalogue names
};

struct ParseOptions {
  // Allow fewer than 100 levels (for checking a stage that is still being written).
  bool partial = false;
  // What `@NAME` in an answer names: a word of the word list, else a family.
  const WordList* words = nullptr;
  const FamilyTable* families = nullptr;
};

// Parses one stage file. Errors and warnings go to `diags` (file named `file`);
// the levels that parsed are returned either way.
// An answer tile may be a choice, `a|b|c` (no blanks): the level accepts each, and
// the compiler writes one answer per combination of the choices (the first answer's
// first choices fill the row and the pool). `@NAME` in a choice names every tile of a
// word-list word or a family that reaches the pool.
// Errors: syntax, unknown tokens, an answer whose word count differs from the
// question's, more than 8 emojis in the first answer, a later answer longer than the
// first, a level count other than 100 (unless partial), an unknown `@NAME`, a choice
// none of whose tiles reaches the pool, more than kMaxAnswers answers in all.
// Warnings (the level linter rejects these): an answer that the pool cannot build,
// a question repeated within the file.
std::vector<SourceLevel> ParseStage(std::string_view text, const std::string& file,
                                    const Catalogue& catalogue,
                                    std::vector<Diagnostic>& diags,
                                    const ParseOptions& options = {});

// The tiles of the pool: the first answer's emojis, then the options while the pool
// holds fewer than 24 tiles.
std::vector<std::string> BuildPool(const std::vector<std::string>& first_answer,
                                   const std::vector<std::string>& options);

// The question's words: runs of non-blank characters.
std::vector<std::string> SplitWords(std::string_view text);

// The JSON text of a level file, keys in the order question, options, answer.
std::string LevelJsonText(const SourceLevel& level, const Catalogue& catalogue);

// The stage number of a file named stageNN.txt (any folder), NN in 01..14; 0 otherwise.
int StageNumberFromPath(std::string_view path);

// Level file number of level k (1-based) of stage s (1-based).
inline int LevelFileNumber(int stage, int k) { return (stage - 1) * kLevelsPerStage + k; }

// The key under which questions are compared for repeats: surrounding blanks
// trimmed, letters in lower case ("  Star Wars " and "STAR WARS" share a key).
std::string QuestionKey(std::string_view question);

}  // namespace quibbly::tools
