// levelc: compiles level sources (content/levels/stageNN.txt) into the level files
// Levels/Level<(NN-1)*100+k>.json. See content/levels/README.md for the format and the
// command lines.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "quibbly_tools/catalogue.h"
#include "quibbly_tools/content_table.h"
#include "quibbly_tools/family_table.h"
#include "quibbly_tools/word_list.h"
#include "quibbly_tools/level_source.h"
#include "quibbly_tools/read_file.h"

namespace fs = std::filesystem;
using namespace quibbly::tools;

namespace {

// What the command line asked for, filled by ParseArgs and read-only in main. A stage of 0 means
// not given, so main takes the number from each file name; an expect_stages of 0 turns the
// missing-stage report off.
struct Options {
  std::string catalogue, out, words, families;
  std::vector<std::string> files;
  bool check = false, partial = false, werror = false, prune = false;
  int stage = 0, expect_stages = 0;
};

// Ends the process with status 2, which keeps a bad command line apart from the 1 of a failed
// compile. Callers rely on it never returning and have no fallback after it. A help request comes
// here with an empty problem and also exits with 2.
[[noreturn]] void Usage(const std::string& problem) {
  if (!problem.empty()) std::cerr << "levelc: " << problem << "\n";
  std::cerr <<
      "usage: levelc --catalogue CATALOGUE.json (--out DIR | --check) [options] STAGE.txt...\n"
      "  --out DIR          write DIR/Level<N>.json for every level of every stage file\n"
      "  --check            check only, write nothing\n"
      "  --partial          accept fewer than 100 levels (a stage still being written)\n"
      "  --stage N          the stage number of the one file given (default: from its\n"
      "                     name stageNN.txt)\n"
      "  --werror           treat warnings as errors\n"
      "  --expect-stages N  warn about each of stage01..stageN that is not given\n"
      "  --prune            remove DIR/Level<N>.json files that no given stage produced\n"
      "  --families FILE    the synonym families that answers may name as @family\n"
      "                     (content/levels/families.txt)\n"
      "  --words FILE       the shared word list that answers may name as @WORD\n"
      "                     (content/levels/words.txt; needs --families when it names families)\n";
  std::exit(2);
}

// Reads all arguments first and checks how they combine after the loop, so options and files may
// come in any order.
Options ParseArgs(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Moves i on to the option's argument, so the loop does not take it for an option or a stage
    // file afterwards.
    const auto value = [&]() -> std::string {
      if (i + 1 >= argc) Usage(a + " needs a value");
      return argv[++i];
    };
    const auto number = [&]() {
      const std::string v = value();
      try {
        // stoi throws both for text that is no number and for one too large for an int; both end
        // in Usage.
        return std::stoi(v);
      } catch (const std::exception&) {
        Usage(a + " needs a number, not '" + v + "'");
      }
    };
    if (a == "--catalogue") o.catalogue = value();
    else if (a == "--out") o.out = value();
    else if (a == "--words") o.words = value();
    else if (a == "--families") o.families = value();
    else if (a == "--check") o.check = true;
    else if (a == "--partial") o.partial = true;
    else if (a == "--werror") o.werror = true;
    else if (a == "--prune") o.prune = true;
    else if (a == "--stage") o.stage = number();
    else if (a == "--expect-stages") o.expect_stages = number();
    else if (a == "-h" || a == "--help") Usage("");
    else if (a.size() > 1 && a[0] == '-') Usage("unknown option '" + a + "'");
    else o.files.push_back(a);
  }
  if (o.catalogue.empty()) Usage("--catalogue is required (the build's resources/Emoji/catalogue.json)");
  if (o.out.empty() && !o.check) Usage("give --out DIR, or --check");
  // One number can serve one file only, since two files under the same stage would claim the same
  // level files.
  if (o.stage != 0 && (o.files.size() != 1 || o.stage < 1 || o.stage > kStageCount)) {
    Usage("--stage N (1-14) goes with exactly one file");
  }
  if (o.expect_stages < 0 || o.expect_stages > kStageCount) Usage("--expect-stages is 0..14");
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  const Options opt = ParseArgs(argc, argv);
  Catalogue catalogue;
  try {
    catalogue = Catalogue::Load(opt.catalogue);
  } catch (const std::exception& e) {
    std::cerr << "levelc: " << e.what() << "\n";
    return 1;
  }

  int errors = 0, warnings = 0, written = 0;
  // Counts and prints in one step, so the totals in the summary and the exit status agree with the
  // diagnostics shown.
  const auto emit = [&](const Diagnostic& d) {
    (d.warning ? warnings : errors) += 1;
    std::cerr << d.Format() << "\n";
  };

  // The tables that @NAMEs refer to.
  std::vector<Diagnostic> table_diags;
  // Gives the catalogue's own name for a token, or an empty string when the catalogue does not
  // know it.
  const auto known = [&](const std::string& token) {
    const auto* e = catalogue.Resolve(token);
    return e ? e->name : std::string();
  };
  // Families must be parsed before words, because the word list is parsed against them. A table
  // whose option is absent stays empty and is still handed to ParseStage.
  FamilyTable families;
  WordList words;
  if (!opt.families.empty()) {
    families = FamilyTable::Parse(ReadTableFile(opt.families, table_diags), opt.families, known, table_diags);
  }
  if (!opt.words.empty()) {
    words = WordList::Parse(ReadTableFile(opt.words, table_diags), opt.words, catalogue, families, table_diags);
  }
  for (const auto& d : table_diags) emit(d);
  // Warnings in the tables let the run go on; one error stops it before any stage is read.
  if (errors > 0) {
    std::cerr << "levelc: the word list or the family table has errors, nothing compiled\n";
    return 1;
  }

  // Serves both to catch a stage given twice and to find the missing ones. A file that cannot be
  // read keeps its entry, so it is reported as an error and not as missing too.
  std::map<int, std::string> stages;  // number -> file
  std::map<std::string, std::string> questions;  // key -> "file:line" of first use
  std::set<std::string> produced;
  // With --expect-stages an empty file list is allowed, and the run then just lists the missing
  // stages.
  if (opt.files.empty() && opt.expect_stages == 0) Usage("no stage files given");

  for (const auto& file : opt.files) {
    const int stage = opt.stage ? opt.stage : StageNumberFromPath(file);
    if (stage == 0) {
      emit({file, 0, "the file name must be stageNN.txt with NN 01 to 14 (or give --stage N)", false});
      continue;
    }
    // emplace keeps the first file under a number; a later one is an error and is skipped, as it
    // would overwrite the first one's levels.
    if (auto [it, fresh] = stages.emplace(stage, file); !fresh) {
      emit({file, 0, "stage " + std::to_string(stage) + " is also given as " + it->second, false});
      continue;
    }
    std::string text, reason;
    if (!ReadWholeFile(file, text, reason)) {
      emit({file, 0, reason, false});
      continue;
    }

    std::vector<Diagnostic> diags;
    ParseOptions popts;
    popts.partial = opt.partial;
    popts.words = &words;
    popts.families = &families;
    const auto levels = ParseStage(text, file, catalogue, diags, popts);
    // Kept per file, unlike errors, so one bad stage does not stop the others from being written.
    bool failed = false;
    for (const auto& d : diags) {
      emit(d);
      failed = failed || !d.warning;
    }
    // Repeats across files (repeats within one file are reported by ParseStage).
    for (const auto& level : levels) {
      // Levels without a question are left out, or they would count as repeats of each other.
      if (level.question.empty()) continue;
      const std::string where = file + ":" + std::to_string(level.line);
      const auto [it, fresh] = questions.emplace(QuestionKey(level.question), where);
      // rfind with position 0 tests only the start of the string. If the first use is
      // "stage01.txt:12", a repeat in stage02.txt is warned about here, while one in stage01.txt
      // is left to ParseStage.
      if (!fresh && it->second.rfind(file + ":", 0) != 0) {
        emit({file, level.line,
              "the question '" + level.question + "' repeats " + it->second + " (levellint rejects this)",
              true});
      }
    }
    // A stage with an error writes none of its levels, not even the good ones; warnings do not
    // hold it back.
    if (failed || opt.check) continue;

    // The code in ec is not looked at: if the folder could not be made, opening the first file
    // fails and is reported as "cannot write".
    std::error_code ec;
    fs::create_directories(opt.out, ec);
    for (std::size_t k = 0; k < levels.size(); ++k) {
      // k counts from 0 and levels from 1, so the first level of stage 2 becomes Level101.json.
      const std::string name = "Level" + std::to_string(LevelFileNumber(stage, static_cast<int>(k) + 1)) + ".json";
      const fs::path path = fs::path(opt.out) / name;
      std::ofstream o(path, std::ios::binary | std::ios::trunc);
      o << LevelJsonText(levels[k], catalogue);
      if (!o) {
        emit({path.string(), 0, "cannot write", false});
        break;
      }
      // Stored without the folder, because pruning compares bare file names.
      produced.insert(name);
      ++written;
    }
  }

  std::vector<std::string> missing;
  for (int s = 1; s <= opt.expect_stages; ++s) {
    if (stages.count(s)) continue;
    char name[64];
    // For s = 3 this gives "stage03.txt (201-300)".
    std::snprintf(name, sizeof name, "stage%02d.txt (%d-%d)", s, LevelFileNumber(s, 1),
                  LevelFileNumber(s, kLevelsPerStage));
    missing.push_back(name);
  }
  // Printed directly and not through emit, so missing stages do not add to the warning count or
  // change the exit status.
  if (!missing.empty()) {
    std::cerr << "levelc: warning: " << missing.size() << " stage file"
              << (missing.size() == 1 ? " is" : "s are") << " missing, their levels are not built:";
    for (const auto& m : missing) std::cerr << " " << m;
    std::cerr << "\n";
  }

  // Runs only when there were no errors: a failed stage adds nothing to produced, and its earlier
  // level files would be deleted. The pattern must match the whole name, so other files in the
  // folder stay.
  if (opt.prune && !opt.check && errors == 0) {
    static const std::regex re("Level[0-9]+\\.json");
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(opt.out, ec)) {
      const std::string base = entry.path().filename().string();
      if (std::regex_match(base, re) && !produced.count(base)) fs::remove(entry.path(), ec);
    }
  }

  const bool fail = errors > 0 || (opt.werror && warnings > 0);
  std::cerr << "levelc: " << stages.size() << " stage file" << (stages.size() == 1 ? "" : "s");
  if (!missing.empty()) std::cerr << " (" << missing.size() << " missing)";
  if (!opt.check) std::cerr << ", " << written << " level files written";
  std::cerr << ", " << errors << " error" << (errors == 1 ? "" : "s") << ", " << warnings
            << " warning" << (warnings == 1 ? "" : "s") << "\n";
  return fail ? 1 : 0;
}
