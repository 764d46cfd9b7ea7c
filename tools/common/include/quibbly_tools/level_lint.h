// Checks compiled level files (Levels/Level<N>.json) against every invariant of the
// level format and the content rules (content/levels/README.md).
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace quibbly::tools {

struct LintFinding {
  std::string file;   // "Level17.json"
  std::string field;  // "answer[1].blocks[0].emojis[2].emojiName", or empty
  std::string message;
  // "Level17.json: answer[1].blocks[0].emojis[2].emojiName: unknown picture 'cat_fase'"
  std::string Format() const;
};

class FamilyTable;
class Glossary;

class LevelLinter {
 public:
  using PictureCheck = std::function<bool(const std::string& name)>;
  explicit LevelLinter(PictureCheck has_picture);

  // The content rules beyond the file format. Always:
  // - the board shows no answer tile more often than some accepted answer uses it;
  // - accepted answers that hold most but not all combinations of their words'
  //   choices are a warning (a choice written out as whole answers, one forgotten).
  // Each of these is left out while its table is null:
  // - every pool tile of a family of an answer tile (for that word) is accepted in
  //   its place, and a word never holds two different tiles of one family;
  // - a sign tile (the glossary's stand-ins) spells a word alone only as a glossary
  //   entry, and no level before the entry's level uses it.
  // `glossary_file` names the glossary in messages.
  void SetTables(const FamilyTable* families, const Glossary* glossary,
                 std::string glossary_file = "glossary.txt");
  // After the last file: the glossary entries whose level was checked but does not
  // use them. `first`..`last`: the level numbers that were checked.
  void Finish(int first, int last);

  // Checks one file's text. Files should be given in level order so that a repeated
  // question is reported at the later file.
  void CheckText(const std::string& file, std::string_view text);
  void Report(std::string file, std::string field, std::string message);

  const std::vector<LintFinding>& findings() const { return findings_; }

 private:
  struct Parsed;  // one file's answers, pool and words
  void CheckRepeatedTiles(const std::string& file, const Parsed& level, const std::vector<std::string>& options);
  void CheckCombinations(const std::string& file, const Parsed& level);
  void CheckFamilies(const std::string& file, const Parsed& level);
  void CheckStandIns(const std::string& file, int number, const Parsed& level);

  PictureCheck has_picture_;
  const FamilyTable* families_ = nullptr;
  const Glossary* glossary_ = nullptr;
  std::string glossary_file_;
  std::map<std::string, std::set<int>> glossary_uses_;  // word key -> levels using its stand-in
  std::map<std::string, std::string> questions_;  // key -> first file
  std::vector<LintFinding> findings_;
};

struct LintSetOptions {
  int first = 1;          // expected files Level<first>..Level<last>
  int last = 1400;
  bool report_extra = true;  // report Level<N>.json files outside the range
  std::string families;      // the family table (families.txt), or empty
  std::string glossary;      // the glossary (glossary.txt), or empty
};

struct LintSetResult {
  std::vector<LintFinding> findings;
  int files_checked = 0;
};

// Lints the Levels folder `levels` with pictures from `pictures` (<name>.png).
LintSetResult LintLevelsFolder(const std::filesystem::path& levels,
                               const std::filesystem::path& pictures,
                               const LintSetOptions& options);

// The picture names (file stems of *.png) in a folder.
std::vector<std::string> PictureNames(const std::filesystem::path& folder);

}  // namespace quibbly::tools
