// levellint: checks the compiled level files of a Levels folder.
//
//   levellint --pictures EmojisNew [--count N | --range A-B] [--families FILE]
//             [--glossary FILE] LEVELS_DIR
//
// One finding per line ("Level17.json: answer[1].blocks[0].emojis[2].emojiName:
// unknown picture 'cat_fase'"), then a summary line; exit status 1 when there is any
// finding, 2 on a usage error.
#include <iostream>
#include <regex>
#include <set>

#include "quibbly_tools/level_lint.h"

using namespace quibbly::tools;

namespace {

// Exits with 2, so that a script can tell a wrong command line from the 1 that stands for
// findings.
[[noreturn]] void Usage(const std::string& problem) {
  if (!problem.empty()) std::cerr << "levellint: " << problem << "\n";
  std::cerr << "usage: levellint --pictures DIR [--count N | --range A-B] [--families FILE]\n"
               "                 [--glossary FILE] LEVELS_DIR\n"
               "  --pictures DIR  the emoji pictures (DIR/<name>.png), e.g. resources/EmojisNew\n"
               "  --count N       expect exactly Level1 .. LevelN (default 1400)\n"
               "  --range A-B     check only Level<A> .. Level<B> (e.g. 201-300 for stage 3);\n"
               "                  files outside the range are ignored\n"
               "  --families FILE the synonym families: a pool tile of an answer tile's family\n"
               "                  must be accepted in its place (content/levels/families.txt)\n"
               "  --glossary FILE the stand-ins of small words and the levels that introduce\n"
               "                  them (content/levels/glossary.txt)\n";
  std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  std::string pictures, levels;
  LintSetOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Takes the next argument and steps over it, so that it is not read again as an option or as
    // the folder.
    const auto value = [&]() -> std::string {
      if (i + 1 >= argc) Usage(a + " needs a value");
      return argv[++i];
    };
    if (a == "--pictures") {
      pictures = value();
    } else if (a == "--count") {
      const std::string v = value();
      // Checked before stoi, which would accept a sign or stop quietly at trailing text; "-5" and
      // "12x" are refused here.
      if (!std::regex_match(v, std::regex("[0-9]+"))) Usage("--count needs a number");
      // Sets the same three fields as --range, so the later of the two on the command line wins.
      // This one asks for the complete set from 1 and has files outside it reported.
      options.first = 1;
      options.last = std::stoi(v);
      options.report_extra = true;
    } else if (a == "--range") {
      const std::string v = value();
      // The matches point into v, so v has to be a named string that lives as long as m.
      std::smatch m;
      if (!std::regex_match(v, m, std::regex("([0-9]+)-([0-9]+)"))) Usage("--range needs A-B");
      options.first = std::stoi(m[1].str());
      options.last = std::stoi(m[2].str());
      options.report_extra = false;
      // "5-5" is a valid range of one level, while "0-10" and "9-3" are refused.
      if (options.first < 1 || options.first > options.last) Usage("--range needs 1 <= A <= B");
    } else if (a == "--families") {
      options.families = value();
    } else if (a == "--glossary") {
      options.glossary = value();
    } else if (a == "-h" || a == "--help") {
      Usage("");
    } else if (a.size() > 1 && a[0] == '-') {
      Usage("unknown option '" + a + "'");
    } else if (levels.empty()) {
      levels = a;
    } else {
      Usage("one Levels folder only");
    }
  }
  if (pictures.empty() || levels.empty()) Usage("give --pictures DIR and the Levels folder");

  const auto result = LintLevelsFolder(levels, pictures, options);
  // Holds each file name once, so three findings in Level17.json count as one file in the summary.
  std::set<std::string> files;
  // Findings go to standard output with the summary, while usage problems go to standard error.
  for (const auto& f : result.findings) {
    std::cout << f.Format() << "\n";
    files.insert(f.file);
  }
  std::cout << "levellint: " << result.files_checked << " level file"
            << (result.files_checked == 1 ? "" : "s") << " checked (Level" << options.first
            << " to Level" << options.last << "), " << result.findings.size() << " finding"
            << (result.findings.size() == 1 ? "" : "s");
  if (!result.findings.empty()) std::cout << " in " << files.size() << " file" << (files.size() == 1 ? "" : "s");
  std::cout << "\n";
  // There are no grades of finding here: a single one makes the status 1.
  return result.findings.empty() ? 0 : 1;
}
