// levelscore: the difficulty figure of each compiled level (see level_score.h) and its
// curve per stage, so that a content pass can see the ramp within and across stages.
//
//   levelscore --catalogue catalogue.json [--glossary FILE] [--levels A-B] LEVELS_DIR
//
// Prints one line per stage: its mean and the means of its ten runs of ten levels,
// then the stage means' rises and falls; with --levels, also one line per level of
// the range. Exit status 1 when a level file is missing or not a level, 2 on a usage
// error.
#include <cstdio>
#include <iostream>
#include <regex>

#include "quibbly_tools/catalogue.h"
#include "quibbly_tools/content_table.h"
#include "quibbly_tools/glossary.h"
#include "quibbly_tools/level_score.h"
#include "quibbly_tools/level_source.h"
#include "quibbly_tools/read_file.h"

using namespace quibbly::tools;

namespace {

// Exits with 2 for a wrong command line and for --help alike, leaving 1 for input that cannot be
// loaded or scored.
[[noreturn]] void Usage(const std::string& problem) {
  if (!problem.empty()) std::cerr << "levelscore: " << problem << "\n";
  std::cerr << "usage: levelscore --catalogue FILE [--glossary FILE] [--levels A-B] LEVELS_DIR\n"
               "  --catalogue FILE the emoji catalogue (resources/Emoji/catalogue.json)\n"
               "  --glossary FILE  the stand-ins (content/levels/glossary.txt): a taught\n"
               "                   stand-in counts as mostly literal\n"
               "  --levels A-B     also print each level of A..B with its parts\n";
  std::exit(2);
}

// Formats with a fixed number of decimals, so Fixed(3.14159) gives "3.14" and Fixed(12.34, 1)
// gives "12.3". snprintf never writes past the buffer; a longer text would be cut at 31
// characters.
std::string Fixed(double v, int decimals = 2) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

}  // namespace

int main(int argc, char** argv) {
  std::string catalogue_path, glossary_path, levels;
  // The default range is empty, as no number is both at least 0 and at most -1, so without
  // --levels no level lines are printed.
  int show_from = 0, show_to = -1;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const auto value = [&]() -> std::string {
      if (i + 1 >= argc) Usage(a + " needs a value");
      return argv[++i];
    };
    if (a == "--catalogue") {
      catalogue_path = value();
    } else if (a == "--glossary") {
      glossary_path = value();
    } else if (a == "--levels") {
      const std::string v = value();
      std::smatch m;
      // The limit of six digits keeps both numbers well inside an int, so the stoi calls below
      // cannot throw.
      if (!std::regex_match(v, m, std::regex("([0-9]{1,6})-([0-9]{1,6})"))) Usage("--levels needs A-B");
      show_from = std::stoi(m[1].str());
      show_to = std::stoi(m[2].str());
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
  if (catalogue_path.empty() || levels.empty()) Usage("give --catalogue FILE and the Levels folder");

  Catalogue catalogue;
  try {
    catalogue = Catalogue::Load(catalogue_path);
  } catch (const std::exception& e) {
    std::cerr << "levelscore: " << e.what() << "\n";
    return 1;
  }
  Glossary glossary;
  if (!glossary_path.empty()) {
    std::vector<Diagnostic> diags;
    // Resolves a glossary token to the catalogue's name for it; an empty string means unknown.
    const auto known = [&](const std::string& token) {
      const auto* e = catalogue.Resolve(token);
      return e ? e->name : std::string();
    };
    glossary = Glossary::Parse(ReadTableFile(glossary_path, diags), glossary_path, known, diags);
    for (const auto& d : diags) std::cerr << d.Format() << "\n";
    // Stricter than levelc with its tables: a warning is enough to stop here, before any score is
    // printed.
    if (!diags.empty()) return 1;
  }
  // The scorer gets a null pointer, not an empty glossary, when --glossary was not given.
  const LevelScorer scorer(catalogue, glossary_path.empty() ? nullptr : &glossary);

  int problems = 0;
  std::vector<double> stage_means;
  std::cout << "stage  mean  slots  pool  near  indirect | the mean of each ten levels\n";
  // Goes through all stages even with --levels, which only adds lines and does not narrow the
  // stage figures.
  for (int stage = 1; stage <= kStageCount; ++stage) {
    std::vector<double> scores;
    // Collects the sums of the parts for the stage line; its own score field is not used, since
    // the scores are kept one by one in the vector.
    LevelScore sum;
    for (int k = 1; k <= kLevelsPerStage; ++k) {
      const int n = LevelFileNumber(stage, k);
      const std::string file = levels + "/Level" + std::to_string(n) + ".json";
      std::string text, reason;
      LevelScore s;
      // Score runs only when the file could be read, and whichever step fails leaves its message
      // in reason. The level is then left out of the means and the run goes on, so one pass shows
      // all the bad files.
      if (!ReadWholeFile(file, text, reason) || !scorer.Score(text, s, reason)) {
        std::cerr << "levelscore: " << file << ": " << reason << "\n";
        ++problems;
        continue;
      }
      scores.push_back(s.score);
      sum.slots += s.slots;
      sum.pool += s.pool;
      sum.near_misses += s.near_misses;
      sum.indirect += s.indirect;
      // Level lines appear above their stage's line, because the means are known only after the
      // last level.
      if (n >= show_from && n <= show_to) {
        std::cout << n << "  " << Fixed(s.score) << "  slots " << s.slots << "  pool " << s.pool << "  near "
                  << s.near_misses << "  indirect " << Fixed(s.indirect) << "  " << s.question << "\n";
      }
    }
    // A stage without a single scored level gets no line and no mean, which also avoids a division
    // by zero below.
    if (scores.empty()) continue;
    double mean = 0;
    for (double v : scores) mean += v;
    // The number of levels scored, not kLevelsPerStage, so missing files do not pull the means
    // down. As a double it keeps the fractions when the sums are divided.
    const double count = static_cast<double>(scores.size());
    mean /= count;
    stage_means.push_back(mean);
    std::cout << (stage < 10 ? " " : "") << stage << "    " << Fixed(mean) << "  " << Fixed(sum.slots / count)
              << "  " << Fixed(sum.pool / count, 1) << "  " << Fixed(sum.near_misses / count, 1) << "  "
              << Fixed(sum.indirect / count) << "     |";
    for (double v : Curve(scores, 10)) std::cout << " " << Fixed(v, 1);
    std::cout << "\n";
  }
  // A comparison needs at least two stages with a mean.
  if (stage_means.size() > 1) {
    int falls = 0;
    // Each true comparison adds 1. Means of 2.0, 2.5, 2.1 and 2.8 make three steps with one fall,
    // which leaves two rises; an equal pair is not a fall and so goes to the rises.
    for (std::size_t i = 1; i < stage_means.size(); ++i) falls += stage_means[i] < stage_means[i - 1];
    std::cout << "across stages: " << Fixed(stage_means.front()) << " -> " << Fixed(stage_means.back()) << ", "
              << stage_means.size() - 1 - falls << " rises and " << falls << " falls between neighbouring stages\n";
  }
  return problems ? 1 : 0;
}
