/*
 * Checks level JSON and gathers findings, each tied to a file and a field. The folder run loads
 * the picture names and tables, hands them to a linter, passes it the expected levels in number
 * order and then asks for the closing glossary check. For one text, structural faults are reported
 * first, and the checks on tiles and spellings run only when the level is whole. The linter
 * remembers questions and glossary uses from one text to the next, so the tables must be set
 * before the first text and Finish called after the last.
 */
#include "quibbly_tools/level_lint.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>
#include <unordered_set>

#include "quibbly_tools/content_table.h"
#include "quibbly_tools/family_table.h"
#include "quibbly_tools/glossary.h"
#include "quibbly_tools/level_source.h"
#include "quibbly_tools/read_file.h"

namespace quibbly::tools {
namespace {

using nlohmann::json;

const char* TypeName(const json& v) {
  switch (v.type()) {
    case json::value_t::null: return "null";
    case json::value_t::object: return "an object";
    case json::value_t::array: return "an array";
    case json::value_t::string: return "a string";
    case json::value_t::boolean: return "a boolean";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
    case json::value_t::number_float: return "a number";
    default: return "something else";
  }
}

std::string Idx(const std::string& field, std::size_t i) {
  return field + "[" + std::to_string(i) + "]";
}

// The number N of "LevelN.json"; 0 for other names.
int LevelNumber(const std::string& file) {
  // Seven digits at most keep std::stoi within a 32-bit int. A leading zero does not match, so
  // "Level07.json" gives 0.
  static const std::regex re("Level([1-9][0-9]{0,6})\\.json");
  std::smatch m;
  return std::regex_match(file, m, re) ? std::stoi(m[1].str()) : 0;
}

using Words = std::vector<std::vector<std::string>>;

// An answer as the check sees it: each word's tiles in a fixed order.
Words Sorted(Words words) {
  // Only the tiles inside a word are sorted; the words keep their places. [b a] [c] therefore
  // equals [a b] [c], but not [c] [a b].
  for (auto& w : words) std::sort(w.begin(), w.end());
  return words;
}

// Counts tiles over the whole answer, because its words draw on one pool: two words that each use
// the same tile need two copies of it.
bool Buildable(const Words& words, const std::map<std::string, int>& pool) {
  std::map<std::string, int> need;
  for (const auto& w : words)
    for (const auto& n : w) ++need[n];
  for (const auto& [n, count] : need) {
    const auto it = pool.find(n);
    if (it == pool.end() || it->second < count) return false;
  }
  return true;
}

std::string Joined(const std::vector<std::string>& names, const char* sep) {
  std::string out;
  for (const auto& n : names) out += (out.empty() ? "" : sep) + n;
  return out;
}

std::string AnswerText(const Words& words) {
  std::vector<std::string> parts;
  for (const auto& w : words) parts.push_back(Joined(w, " "));
  return Joined(parts, " / ");
}

// Past this many readings of one answer the check gives up and says so.
constexpr std::size_t kMaxReadings = 20000;
// Past this many combinations of per-word choices the combination check is skipped.
constexpr std::size_t kMaxCombinations = 4096;

std::string Times(int n) { return std::to_string(n) + (n == 1 ? " time" : " times"); }

}  // namespace

// An empty field is left out together with its colon, which gives "Level3.json: missing".
std::string LintFinding::Format() const {
  return file + ": " + (field.empty() ? "" : field + ": ") + message;
}

// CheckText fills this only for a whole level, so there is at least one answer and each answer has
// exactly one entry per question word. The checks index by word on the strength of that. A word
// may still hold no tiles, because an empty emojis list is reported without making the answer
// incomplete.
struct LevelLinter::Parsed {
  std::vector<std::string> words;  // the question's word keys
  std::vector<Words> answers;
  std::map<std::string, int> pool;
};

LevelLinter::LevelLinter(PictureCheck has_picture) : has_picture_(std::move(has_picture)) {}

// Only the pointers are kept, so both tables must outlive the CheckText and Finish calls. A null
// families pointer turns off CheckFamilies; a null glossary turns off CheckStandIns and Finish.
void LevelLinter::SetTables(const FamilyTable* families, const Glossary* glossary,
                            std::string glossary_file) {
  families_ = families;
  glossary_ = glossary;
  glossary_file_ = std::move(glossary_file);
}

// Compares the copies of each answer tile in the pool with the most that a single answer needs. If
// one answer uses a tile twice and another once, two copies are fine and a third is reported.
void LevelLinter::CheckRepeatedTiles(const std::string& file, const Parsed& level,
                                     const std::vector<std::string>& options) {
  std::map<std::string, int> most;  // an answer tile -> the most copies one answer uses
  for (const auto& a : level.answers) {
    std::map<std::string, int> need;
    for (const auto& w : a)
      for (const auto& n : w) ++need[n];
    for (const auto& [n, count] : need) most[n] = std::max(most[n], count);
  }
  // The options that reach the pool come after the first answer's tiles.
  std::size_t first = 0;
  for (const auto& w : level.answers[0]) first += w.size();
  const auto size = static_cast<std::size_t>(kPoolSize);
  // With a pool of 24 and a first answer of 5 tiles, only the first 19 options reach the board.
  // The comparison before the subtraction keeps the unsigned result from wrapping when the first
  // answer already fills the pool.
  const std::size_t reach = std::min(options.size(), size > first ? size - first : 0);
  for (const auto& [name, count] : most) {
    const auto have = level.pool.find(name);
    if (have == level.pool.end() || have->second <= count) continue;
    // A match is found: count is at least the first answer's own use, so a surplus copy must have
    // come from the options.
    std::size_t last = 0;  // the last option that brings a copy: the one to drop
    for (std::size_t i = 0; i < reach; ++i)
      if (options[i] == name) last = i;
    Report(file, Idx("options", last),
           "the board shows the answer tile '" + name + "' " + Times(have->second) + ", no answer uses it more than " +
               Times(count) + ": put a plainly wrong tile in place of the extra copy");
  }
}

// Takes the product of each word's accepted spellings and looks for buildable combinations that
// are not accepted. With two spellings for each of two words there are four combinations: three
// accepted and one missing gives a warning, while two accepted and two missing is taken as
// intended.
void LevelLinter::CheckCombinations(const std::string& file, const Parsed& level) {
  std::set<Words> accepted;  // an answer the pool cannot build is reported elsewhere
  for (const auto& a : level.answers)
    if (Buildable(a, level.pool)) accepted.insert(Sorted(a));
  if (accepted.empty()) return;
  // Each word's accepted spellings, over all answers.
  std::vector<std::vector<std::vector<std::string>>> choices(level.words.size());
  std::size_t total = 1;
  for (std::size_t i = 0; i < choices.size(); ++i) {
    std::set<std::vector<std::string>> spellings;
    for (const auto& a : accepted) spellings.insert(a[i]);
    choices[i].assign(spellings.begin(), spellings.end());
    // The limit is tested after each factor, so the product is cut off long before it could
    // overflow.
    total *= choices[i].size();
    if (total > kMaxCombinations) return;
  }
  // The accepted answers are a subset of the product, so equal sizes mean that nothing is missing.
  if (total == accepted.size()) return;
  std::size_t missing = 0;
  Words example;
  std::vector<std::size_t> pick(choices.size(), 0);
  for (std::size_t n = 0; n < total; ++n) {
    Words candidate;
    for (std::size_t i = 0; i < choices.size(); ++i) candidate.push_back(choices[i][pick[i]]);
    // The candidate can be looked up as it is, because it is put together from spellings that are
    // already sorted.
    if (!accepted.count(candidate) && Buildable(candidate, level.pool)) {
      if (missing++ == 0) example = candidate;
    }
    // Steps like an odometer with the last word fastest. For sizes 2 and 3 the picks run 0 0, 0 1,
    // 0 2, 1 0 and so on; a word that runs out returns to 0 and carries to the one before it.
    for (std::size_t i = choices.size(); i-- > 0;) {
      if (++pick[i] < choices[i].size()) break;
      pick[i] = 0;
    }
  }
  // Two whole readings (all hands or all objects) leave half the combinations or more
  // out on purpose; a gap in an otherwise full product is a forgotten combination.
  if (missing == 0 || missing >= accepted.size()) return;
  Report(file, "answer",
         "warning: accepts " + std::to_string(accepted.size()) + " of the " + std::to_string(accepted.size() + missing) +
             " combinations of its words' spellings but not '" + AnswerText(example) +
             "': write each word's choices as a|b");
}

// Looks for answers a player could build from tiles of the same family that the level would not
// accept. Each tile is first swapped alone; swaps of several tiles at once are tried only while no
// single swap has been found missing.
void LevelLinter::CheckFamilies(const std::string& file, const Parsed& level) {
  std::set<Words> accepted;
  for (const auto& a : level.answers) accepted.insert(Sorted(a));
  std::set<std::string> reported;
  const auto report = [&](const std::string& field, const std::string& message) {
    if (reported.insert(field + message).second) Report(file, field, message);
  };
  // This is shared by all the answers and never reset. Once one single swap is missing, the pass
  // over several tiles is skipped for that answer and the ones after it.
  bool single_missing = false;
  std::set<Words> missing;
  for (std::size_t j = 0; j < level.answers.size(); ++j) {
    const Words& answer = level.answers[j];
    // The tiles each position may be: itself, or a pool tile of its families.
    std::vector<std::vector<std::string>> readings;
    std::vector<std::pair<std::size_t, std::size_t>> where;  // word, index
    for (std::size_t i = 0; i < answer.size(); ++i) {
      const std::string& word = level.words[i];
      // A compound is spelled in parts when it takes different tiles (foot and ball),
      // not when a plural repeats one (two strawberries for STRAWBERRIES).
      const std::size_t tiles = std::set<std::string>(answer[i].begin(), answer[i].end()).size();
      for (std::size_t k = 0; k < answer[i].size(); ++k) {
        const std::string& tile = answer[i][k];
        std::vector<std::string> r{tile};
        for (const auto& kin : families_->Kin(tile, word, tiles)) {
          if (!level.pool.count(kin)) continue;
          // Recorded before the single swap is tested, because a swap the pool cannot build alone
          // may become buildable when another tile changes too, as when two tiles trade places.
          r.push_back(kin);
          // Two different tiles of one family in one word of the first answer (the
          // row and the pool): a plural is one tile twice.
          if (j == 0 && tile < kin && std::find(answer[i].begin(), answer[i].end(), kin) != answer[i].end() &&
              families_->OneThing(tile, kin, word, tiles)) {
            // Both tiles stand in the word, so the loop meets the pair from either side; the tile
            // < kin test lets just one of them report it.
            report(Idx("answer", j) + Idx(".blocks", i),
                   "'" + tile + "' and '" + kin + "' are one family (" +
                       Joined(families_->FamiliesOf(tile, word, tiles), ", ") +
                       "): spell a plural with the same tile twice");
          }
          // Buildable is asked about the whole swapped answer, since the pool's only copy of the
          // kin may already be used in another word.
          Words swapped = answer;
          swapped[i][k] = kin;
          if (Buildable(swapped, level.pool) && !accepted.count(Sorted(swapped)) &&
              missing.insert(Sorted(swapped)).second) {  // each missing answer once
            single_missing = true;
            const bool looks = families_->OnlyLookAlike(tile, kin, word, tiles);
            report(Idx("answer", j) + Idx(".blocks", i),
                   "the pool tile '" + kin + (looks ? "' looks like '" + tile + "' at tile size (" :
                                                      "' means what '" + tile + "' means (") +
                       Joined(families_->FamiliesOf(tile, word, tiles), ", ") + ") but is not accepted for " +
                       word);
          }
        }
        readings.push_back(std::move(r));
        where.emplace_back(i, k);
      }
    }
    if (single_missing) continue;
    // Several tiles swapped at once (each swap alone is accepted).
    std::size_t total = 1;
    // The product is held at one past the limit, so it cannot overflow however many tiles have
    // relatives, and that value still reads as too many below.
    for (const auto& r : readings) total = std::min(kMaxReadings + 1, total * r.size());
    if (total == 1) continue;
    if (total > kMaxReadings) {
      report(Idx("answer", j), "more than " + std::to_string(kMaxReadings) +
                                   " readings with same-family tiles; take some family tiles out of the pool");
      continue;
    }
    std::vector<std::size_t> pick(readings.size(), 0);
    // The first round rebuilds the answer itself, because each position's reading 0 is its own
    // tile. That one is accepted, so it is never reported.
    for (std::size_t n = 0; n < total; ++n) {
      Words candidate = answer;
      for (std::size_t p = 0; p < readings.size(); ++p)
        candidate[where[p].first][where[p].second] = readings[p][pick[p]];
      if (Buildable(candidate, level.pool) && !accepted.count(Sorted(candidate))) {
        report(Idx("answer", j), "'" + AnswerText(candidate) +
                                     "' swaps tiles for same-family ones and is not accepted");
        // One example per answer is enough; the remaining combinations are not tried.
        break;
      }
      for (std::size_t p = readings.size(); p-- > 0;) {
        if (++pick[p] < readings[p].size()) break;
        pick[p] = 0;
      }
    }
  }
}

void LevelLinter::CheckStandIns(const std::string& file, int number, const Parsed& level) {
  std::set<std::string> reported;
  for (std::size_t j = 0; j < level.answers.size(); ++j) {
    for (std::size_t i = 0; i < level.answers[j].size(); ++i) {
      const auto& tiles = level.answers[j][i];
      if (tiles.size() != 1) continue;  // a rebus of several tiles is the level's own
      const std::string& word = level.words[i];
      const std::string& tile = tiles[0];
      const GlossaryEntry* entry = glossary_->Find(word);
      const bool listed = entry && std::find(entry->tiles.begin(), entry->tiles.end(), tile) != entry->tiles.end();
      const std::string field = Idx("answer", j) + Idx(".blocks", i);
      if (!listed) {
        if (glossary_->IsStandIn(tile) && reported.insert(word + " " + tile).second) {
          Report(file, field, "warning: the stand-in '" + tile + "' for " + word + " is not in " +
                                  glossary_file_ + (entry ? " (" + word + " = " + Joined(entry->tiles, " | ") + ")" : ""));
        }
        continue;
      }
      // Recorded even when the use comes too early, because Finish asks only whether the
      // introducing level itself is among the uses.
      glossary_uses_[word].insert(number);
      // A number of 0 means the file name gave no level, so there is no order to check. For an
      // entry with level 12, a use in level 9 is reported and one in level 12 or later is not.
      if (number > 0 && number < entry->level && reported.insert(word).second) {
        Report(file, field, "warning: " + word + " = " + tile + " before level " +
                                std::to_string(entry->level) + " introduces it (" + glossary_file_ + ":" +
                                std::to_string(entry->line) + ")");
      }
    }
  }
}

// Reads the uses gathered by CheckStandIns, so it belongs after the last CheckText. Entries whose
// level lies outside first to last are passed over. A level that was absent or not whole has
// recorded no uses, so the words it should introduce are reported too.
void LevelLinter::Finish(int first, int last) {
  if (!glossary_) return;
  for (const auto& [word, entry] : glossary_->entries()) {
    if (entry.level < first || entry.level > last) continue;
    const auto it = glossary_uses_.find(word);
    if (it == glossary_uses_.end() || !it->second.count(entry.level)) {
      Report("Level" + std::to_string(entry.level) + ".json", "",
             "warning: " + glossary_file_ + ":" + std::to_string(entry.line) + " has this level introduce " +
                 word + " = " + Joined(entry.tiles, " | ") + ", but it does not spell " + word + " so");
    }
  }
}

void LevelLinter::Report(std::string file, std::string field, std::string message) {
  findings_.push_back({std::move(file), std::move(field), std::move(message)});
}

// Walks the JSON from the root down and goes on after most faults, so one run can report many.
// Faults in the root end it early; deeper ones clear flags that decide which later checks still
// have sound input.
void LevelLinter::CheckText(const std::string& file, std::string_view text) {
  json root;
  try {
    root = json::parse(text);
  } catch (const json::exception& e) {  // parse_error, or out_of_range for 1e999
    // The library starts its messages with a tag such as "[json.exception.parse_error.101] "; the
    // text after the first "] " is what gets reported.
    std::string what = e.what();
    if (auto p = what.find("] "); what.starts_with("[json.exception.") && p != std::string::npos)
      what = what.substr(p + 2);
    Report(file, "", "does not parse as JSON: " + what);
    return;
  }
  if (!root.is_object()) {
    Report(file, "", std::string("is ") + TypeName(root) + ", not a JSON object");
    return;
  }
  const auto report = [&](const std::string& field, std::string message) {
    Report(file, field, std::move(message));
  };
  // A member of an object with its type; reports a missing key or a wrong type.
  const auto member = [&](const json& obj, const std::string& path, const char* key,
                          json::value_t type, const char* type_name) -> const json* {
    const std::string field = path.empty() ? key : path + "." + key;
    auto it = obj.find(key);
    if (it == obj.end()) {
      report(field, "missing");
      return nullptr;
    }
    if (it->type() != type) {
      report(field, std::string("expected ") + type_name + ", found " + TypeName(*it));
      return nullptr;
    }
    // Points into root, which stays alive and unchanged until CheckText returns, so the callers
    // may hold on to it.
    return &*it;
  };
  // An extra key is only a finding: it does not make the level incomplete, and the later checks
  // still run.
  const auto unexpected_keys = [&](const json& obj, const std::string& path,
                                   std::initializer_list<const char*> keys) {
    for (const auto& item : obj.items()) {
      const std::string& key = item.key();  // captured below, so not a structured binding
      if (std::none_of(keys.begin(), keys.end(), [&](const char* k) { return key == k; })) {
        report(path.empty() ? key : path + "." + key, "unexpected key");
      }
    }
  };
  // An unknown name is reported but kept in the options or the answer, so the counts and positions
  // used later stay right.
  const auto picture = [&](const std::string& field, const std::string& name) {
    if (!has_picture_(name)) report(field, "unknown picture '" + name + "'");
  };

  unexpected_keys(root, "", {"question", "options", "answer"});

  const json* question = member(root, "", "question", json::value_t::string, "a string");
  std::string question_text;
  if (question) {
    question_text = question->get<std::string>();
    if (QuestionKey(question_text).empty()) report("question", "empty");
  }

  std::vector<std::string> options;
  bool options_ok = false;  // the pool is only checked with well-formed options
  if (const json* opts = member(root, "", "options", json::value_t::array, "an array")) {
    options_ok = true;
    for (std::size_t i = 0; i < opts->size(); ++i) {
      const json& o = (*opts)[i];
      if (!o.is_string()) {
        report(Idx("options", i), std::string("expected a string, found ") + TypeName(o));
        // Skipping an element breaks the match between places in options and in the JSON, and it
        // would let later options move up into the pool. The flag holds back the checks that
        // depend on either.
        options_ok = false;
        continue;
      }
      options.push_back(o.get<std::string>());
      picture(Idx("options", i), options.back());
    }
  }

  // Each answer: its emoji names in slot order, and its number of blocks.
  struct Answer {
    std::vector<std::string> names;
    std::vector<std::vector<std::string>> words;  // names by block
    std::size_t blocks = 0;
    bool complete = true;  // every part had its right type
  };
  std::vector<Answer> answers;
  const json* answer = member(root, "", "answer", json::value_t::array, "an array");
  if (answer) {
    if (answer->empty()) report("answer", "has no answers");
    for (std::size_t j = 0; j < answer->size(); ++j) {
      const std::string apath = Idx("answer", j);
      Answer a;
      const json& aobj = (*answer)[j];
      if (!aobj.is_object()) {
        report(apath, std::string("expected an object, found ") + TypeName(aobj));
        a.complete = false;
        // Pushed even though it is unusable, so that answers[j] stays the answer that "answer[j]"
        // names in the findings.
        answers.push_back(std::move(a));
        continue;
      }
      unexpected_keys(aobj, apath, {"blocks"});
      const json* blocks = member(aobj, apath, "blocks", json::value_t::array, "an array");
      if (!blocks) {
        a.complete = false;
        answers.push_back(std::move(a));
        continue;
      }
      if (blocks->empty()) report(apath + ".blocks", "has no blocks");
      // Taken from the array's size before its blocks are examined, so the comparison with the
      // question's word count works even when a block is malformed.
      a.blocks = blocks->size();
      for (std::size_t i = 0; i < blocks->size(); ++i) {
        const std::string bpath = Idx(apath + ".blocks", i);
        const json& bobj = (*blocks)[i];
        // Added before the block's type is checked, which keeps words the same length as blocks.
        a.words.emplace_back();
        if (!bobj.is_object()) {
          report(bpath, std::string("expected an object, found ") + TypeName(bobj));
          a.complete = false;
          continue;
        }
        unexpected_keys(bobj, bpath, {"emojis", "emojisString"});
        // Only the presence and type of emojisString are checked; its text is not compared with
        // the emojis.
        if (!member(bobj, bpath, "emojisString", json::value_t::string, "a string")) a.complete = false;
        const json* emojis = member(bobj, bpath, "emojis", json::value_t::array, "an array");
        if (!emojis) {
          a.complete = false;
          continue;
        }
        if (emojis->empty()) report(bpath + ".emojis", "has no emojis");
        for (std::size_t k = 0; k < emojis->size(); ++k) {
          const std::string epath = Idx(bpath + ".emojis", k);
          const json& eobj = (*emojis)[k];
          if (!eobj.is_object()) {
            report(epath, std::string("expected an object, found ") + TypeName(eobj));
            a.complete = false;
            continue;
          }
          unexpected_keys(eobj, epath, {"emojiName"});
          const json* name = member(eobj, epath, "emojiName", json::value_t::string, "a string");
          if (!name) {
            a.complete = false;
            continue;
          }
          a.names.push_back(name->get<std::string>());
          a.words.back().push_back(a.names.back());
          picture(epath + ".emojiName", a.names.back());
        }
      }
      answers.push_back(std::move(a));
    }
  }

  if (!answers.empty()) {
    const std::size_t first = answers[0].names.size();
    // An incomplete first answer has too few names collected, so its length is not used as a
    // measure here or in the loop below.
    if (answers[0].complete && first > static_cast<std::size_t>(kMaxSlots)) {
      report("answer[0]", std::to_string(first) + " emojis, at most " + std::to_string(kMaxSlots) +
                              " fit the answer row");
    }
    for (std::size_t j = 1; j < answers.size(); ++j) {
      // The other answer need not be complete: names left out of its count could only make it
      // longer, so an excess already found is certain.
      if (answers[0].complete && answers[j].names.size() > first) {
        report(Idx("answer", j), std::to_string(answers[j].names.size()) +
                                     " emojis, more than answer[0]'s " + std::to_string(first));
      }
    }
    // The pool: the first answer's emojis, then options while it holds fewer than 24.
    if (answers[0].complete && options_ok) {
      std::map<std::string, int> pool;
      for (const auto& n : BuildPool(answers[0].names, options)) ++pool[n];
      // Starts at 1 because the pool is built from the first answer's own tiles.
      for (std::size_t j = 1; j < answers.size(); ++j) {
        std::map<std::string, int> need;
        for (const auto& n : answers[j].names) ++need[n];
        for (const auto& [n, count] : need) {
          const int have = pool.count(n) ? pool.at(n) : 0;
          if (count > have) {
            report(Idx("answer", j), "needs " + std::to_string(count) + " '" + n + "' tile" +
                                         (count == 1 ? "" : "s") + ", the pool has " +
                                         std::to_string(have));
          }
        }
      }
    }
    // One block per word of the question.
    if (question && !QuestionKey(question_text).empty()) {
      const std::size_t words = SplitWords(question_text).size();
      for (std::size_t j = 0; j < answers.size(); ++j) {
        // An answer with no blocks has had its own finding already, so it gets no second one here.
        if (answers[j].blocks > 0 && answers[j].blocks != words) {
          report(Idx("answer", j) + ".blocks",
                 std::to_string(answers[j].blocks) + (answers[j].blocks == 1 ? " block" : " blocks") +
                     ", the question has " +
                     std::to_string(words) + " word" + (words == 1 ? "" : "s"));
        }
      }
    }
  }

  // The content rules need a well-formed level: every answer complete, one block per word.
  const auto question_words = SplitWords(question_text);
  bool whole = question && options_ok && !answers.empty() && !question_words.empty();
  for (const auto& a : answers) whole = whole && a.complete && a.blocks == question_words.size();
  if (whole) {
    Parsed level;
    for (const auto& w : question_words) level.words.push_back(WordKey(w));
    for (const auto& a : answers) level.answers.push_back(a.words);
    for (const auto& n : BuildPool(answers[0].names, options)) ++level.pool[n];
    CheckRepeatedTiles(file, level, options);
    CheckCombinations(file, level);
    if (families_) CheckFamilies(file, level);
    if (glossary_) CheckStandIns(file, LevelNumber(file), level);
  }

  if (question) {
    const std::string key = QuestionKey(question_text);
    if (!key.empty()) {
      // The first file with a key stays in the map, and later files are reported against it: if
      // levels 3, 9 and 12 share a question, 9 and 12 both name 3. This runs even when the answers
      // are faulty.
      const auto [it, fresh] = questions_.emplace(key, file);
      if (!fresh) report("question", "'" + question_text + "' repeats " + it->second);
    }
  }
}

// A folder that cannot be opened gives an empty list, since the error code overload does not throw
// on opening. Directory order is unspecified, hence the sort.
std::vector<std::string> PictureNames(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    if (entry.path().extension() == ".png") names.push_back(entry.path().stem().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

LintSetResult LintLevelsFolder(const std::filesystem::path& levels,
                               const std::filesystem::path& pictures,
                               const LintSetOptions& options) {
  namespace fs = std::filesystem;
  LintSetResult result;
  const auto names = PictureNames(pictures);
  const std::unordered_set<std::string> picture_set(names.begin(), names.end());
  // The lambda holds picture_set by reference, so the set must be declared before the linter and
  // live as long as it does.
  LevelLinter linter([&](const std::string& n) { return picture_set.count(n) > 0; });
  if (names.empty()) {
    linter.Report(pictures.string(), "", "no pictures (*.png) in the picture folder");
  }
  // The tables name pictures; their own errors are findings of the table files.
  std::vector<Diagnostic> table_diags;
  // An empty string is the answer for an unknown name; the table parser tests for that and not for
  // a flag.
  const auto known = [&](const std::string& token) {
    return picture_set.count(token) ? token : std::string();
  };
  FamilyTable families;
  Glossary glossary;
  // An empty path means that the table is not in use: nothing is read, and SetTables later gets a
  // null pointer for it.
  if (!options.families.empty()) {
    families = FamilyTable::Parse(ReadTableFile(options.families, table_diags), options.families, known, table_diags);
  }
  if (!options.glossary.empty()) {
    glossary = Glossary::Parse(ReadTableFile(options.glossary, table_diags), options.glossary, known, table_diags);
  }
  for (const auto& d : table_diags) {
    linter.Report(d.file + (d.line ? ":" + std::to_string(d.line) : ""), "", d.message);
  }
  linter.SetTables(options.families.empty() ? nullptr : &families,
                   options.glossary.empty() ? nullptr : &glossary,
                   std::filesystem::path(options.glossary).filename().string());

  std::set<int> present;
  std::error_code ec;
  // With no folder to list, present stays empty, and each expected level is reported as missing as
  // well.
  if (!fs::is_directory(levels, ec)) {
    linter.Report(levels.string(), "", "not a folder");
  } else {
    static const std::regex re("Level([1-9][0-9]{0,6})\\.json");
    for (const auto& entry : fs::directory_iterator(levels, ec)) {
      std::smatch m;
      const std::string base = entry.path().filename().string();
      if (std::regex_match(base, m, re)) present.insert(std::stoi(m[1].str()));
    }
  }
  // Going up by number, not in directory order, makes a repeated question name the lower level and
  // keeps the findings in the same order from run to run.
  for (int n = options.first; n <= options.last; ++n) {
    const std::string file = "Level" + std::to_string(n) + ".json";
    if (!present.count(n)) {
      linter.Report(file, "", "missing");
      continue;
    }
    std::string text, reason;
    if (!ReadWholeFile((levels / file).string(), text, reason)) {
      linter.Report(file, "", reason);
      continue;
    }
    linter.CheckText(file, text);
    // Counts the files that could be read, including those whose text then fails to parse.
    ++result.files_checked;
  }
  linter.Finish(options.first, options.last);
  if (options.report_extra) {
    // Levels outside the range are only named as unexpected; their contents are not checked. The
    // set yields them in number order.
    for (int n : present) {
      if (n < options.first || n > options.last) {
        linter.Report("Level" + std::to_string(n) + ".json", "",
                      "unexpected file (expected Level" + std::to_string(options.first) +
                          " to Level" + std::to_string(options.last) + ")");
      }
    }
  }
  result.findings = linter.findings();
  return result;
}

}  // namespace quibbly::tools
