// Checks compiled level files (Levels/Level<N>.json) against every invariant of the
// level format and the content rules (content/levels/README.md).
#pragma once

#include <filesystem>
#include <functional>
#include <map>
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

class LevelLinter {
 public:
  using PictureCheck = std::function<bool(const std::string& name)>;
  explicit LevelLinter(PictureCheck has_picture);

  // Checks one file's text. Files should be given in level order so that a repeated
  // question is reported at the later file.
  void CheckText(const std::string& file, std::string_view text);
  void Report(std::string file, std::string field, std::string message);

  const std::vector<LintFinding>& findings() const { return findings_; }

 private:
  PictureCheck has_picture_;
  std::map<std::string, std::string> questions_;  // key -> first file
  std::vector<LintFinding> findings_;
};

struct LintSetOptions {
  int first = 1;          // expected files Level<first>..Level<last>
  int last = 1400;
  bool report_extra = true;  // report Level<N>.json files outside the range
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
