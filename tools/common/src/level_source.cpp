/*
 * Turns the text of a stage file into levels and collects messages about what is wrong in it.
 * ParseStage cuts a line at its ' = ' and its last ' : ', ParseChoice turns an answer token into
 * the tiles it may be, and ExpandAnswers multiplies those choices out into answers. The pool,
 * which is the first answer plus the leading options, has to exist before that step, because it
 * decides which combinations stay. A bad line adds messages and still yields a level, so the level
 * count stays right. LevelJsonText then writes one parsed level as JSON.
 */
#include "quibbly_tools/level_source.h"

#include <cctype>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <algorithm>
#include <unordered_map>

#include "quibbly_tools/family_table.h"
#include "quibbly_tools/utf8.h"
#include "quibbly_tools/word_list.h"

namespace quibbly::tools {
namespace {

// Unlike std::isspace this does not depend on the locale and takes negative char values, which
// UTF-8 bytes are where char is signed.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

// The result is a view into the caller's text, so that text must outlive it. Text of blanks alone
// gives an empty view.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

std::string Quoted(std::string_view s) { return "'" + std::string(s) + "'"; }

std::string Ordinal(std::size_t index) {  // answer numbers in messages, 1-based
  return index == 0 ? "the first answer" : "answer " + std::to_string(index + 1);
}

// Runs while an error message is being built, so malformed input becomes part of the message and
// does not throw. The bytes F0 9F 8F BB give "U+1F3FB".
std::string CodePointList(std::string_view token) {
  std::string out;
  try {
    for (char32_t cp : DecodeUtf8(token)) {
      if (!out.empty()) out += ' ';
      out += "U+" + CodePointHex(cp);
    }
  } catch (const std::exception&) {
    return "malformed UTF-8";
  }
  return out;
}

// Picks one ending for the message: the code points for a token with non-ASCII bytes, a hint about
// blanks for a separator stuck to a name, or else the catalogue's suggestions.
std::string UnknownTokenMessage(std::string_view token, const Catalogue& catalogue) {
  std::string msg = "unknown emoji " + Quoted(token);
  bool ascii = true;
  // Without the cast a byte from 0x80 up is negative where char is signed, and would pass as
  // ASCII.
  for (char c : token) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (!ascii) {
    msg += " (" + CodePointList(token) + ", not in the emoji catalogue";
    if (token.find("\xF0\x9F\x8F") != std::string_view::npos) {
      // U+1F3FB..U+1F3FF start with F0 9F 8F: skin tones are left out of the catalogue.
      msg += "; skin-tone variants are left out";
    }
    return msg + ")";
  }
  for (const char* sep : {":", "/", "||", "="}) {
    const std::string_view s(sep);
    // The size test passes over a token that is nothing but the separator. "cat/" is reported as a
    // '/' that needs blanks around it.
    if (token.size() > s.size() &&
        (token.substr(0, s.size()) == s || token.substr(token.size() - s.size()) == s)) {
      return msg + " (a " + Quoted(s) + " separator needs blanks on both sides)";
    }
  }
  const auto suggestions = catalogue.Suggest(token);
  if (!suggestions.empty()) {
    msg += " (did you mean ";
    for (std::size_t i = 0; i < suggestions.size(); ++i) {
      // Three suggestions read as 'a', 'b' or 'c': a comma before the middle one, " or " before
      // the last.
      if (i > 0) msg += i + 1 == suggestions.size() ? " or " : ", ";
      msg += Quoted(suggestions[i]);
    }
    msg += "?)";
  }
  return msg;
}

// Runs of blanks count as one gap, so no token is ever empty and callers may read t[0] unchecked.
// The tokens are views into s.
std::vector<std::string_view> SplitBlanks(std::string_view s) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && IsBlank(s[i])) ++i;
    const std::size_t start = i;
    while (i < s.size() && !IsBlank(s[i])) ++i;
    // After trailing blanks i equals start; the test keeps that from becoming an empty token.
    if (i > start) out.push_back(s.substr(start, i - start));
  }
  return out;
}


// One answer tile: the tiles it may be. `listed[i]`: tile i came from an @NAME and is
// dropped when it does not reach the pool.
struct Choice {
  std::vector<std::string> tiles;
  // Runs parallel to tiles and must keep the same length. Only the add step in ParseChoice fills
  // the two.
  std::vector<bool> listed;
};

// Splits the token at '|' and adds the tiles of each part to choice, in written order. After a bad
// part it goes on, so one pass reports the other bad parts too, and returns false at the end. The
// resolve callable reports its own failures, which is why no error call follows it here.
template <typename Error, typename Resolve>
bool ParseChoice(std::string_view token, const ParseOptions& options, Choice& choice,
                 const Error& error, const Resolve& resolve) {
  bool ok = true;
  const auto add = [&](const std::string& name, bool listed) {
    for (std::size_t i = 0; i < choice.tiles.size(); ++i) {
      if (choice.tiles[i] == name) {
        // A tile that is also written by its own name loses the listed mark, whichever came first,
        // and is then kept even when the pool lacks it. It stays at its first position, so
        // tiles[0] remains the first choice.
        choice.listed[i] = choice.listed[i] && listed;
        return;
      }
    }
    choice.tiles.push_back(name);
    choice.listed.push_back(listed);
  };
  std::size_t start = 0;
  while (true) {
    const auto bar = token.find('|', start);
    const auto part = token.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start);
    if (part.empty()) {
      // Reported only while nothing else in the token has failed: 'a|||b' has two empty parts but
      // gives one message.
      if (ok) error("an empty choice in " + Quoted(token) + " ('|' between tiles, no blanks)");
      ok = false;
    } else if (part[0] == '@') {
      const std::string ref(part.substr(1));
      // The word list wins over the family table when both know the name. Either table may be
      // absent (a null pointer) and then simply finds nothing.
      const std::vector<std::string>* tiles = options.words ? options.words->Find(ref) : nullptr;
      const Family* family = !tiles && options.families ? options.families->Find(ref) : nullptr;
      if (tiles) {
        for (const auto& t : *tiles) add(t, true);
      } else if (family) {
        for (const auto& t : family->members) add(t, true);
      } else {
        error("unknown name " + Quoted(part) + " (not in the word list or the family table)");
        ok = false;
      }
    } else {
      std::string name;
      if (resolve(part, name)) add(name, false);
      else ok = false;
    }
    if (bar == std::string_view::npos) break;
    // After a trailing '|' start equals the token's size. The next substr is then empty, and the
    // loop reports it as an empty choice.
    start = bar + 1;
  }
  return ok;
}

constexpr std::size_t kMaxCombinations = 4096;  // looked at per written answer

// Compares counts, not just names: an answer that uses a tile twice, even in different words,
// needs two of it in the pool.
bool Buildable(const SourceAnswer& answer, const std::map<std::string, int>& pool) {
  std::map<std::string, int> need;
  for (const auto& w : answer)
    for (const auto& n : w) ++need[n];
  for (const auto& [n, count] : need) {
    const auto it = pool.find(n);
    if (it == pool.end() || it->second < count) return false;
  }
  return true;
}

// The answers of the written ones: every combination of their choices that the pool
// can build, the tiles from @NAMEs that miss the pool left out, repeats (the same
// tiles in every word) dropped.
template <typename Error>
bool ExpandAnswers(const std::vector<std::vector<std::vector<Choice>>>& written,
                   const std::map<std::string, int>& pool, std::vector<SourceAnswer>& out,
                   const Error& error) {
  // Shared by all written answers, so a repeat is dropped across them as well. Tiles are sorted
  // inside each word before the lookup: 'a b / c' equals 'b a / c', but not 'c / a b', since the
  // order of words counts.
  std::set<std::vector<std::vector<std::string>>> seen;
  for (std::size_t a = 0; a < written.size(); ++a) {
    // The words are flattened into one row of slots so that a single counter can run through the
    // combinations; word_of leads each slot back to its word.
    std::vector<std::vector<std::string>> slots;  // the tiles each slot may be
    std::vector<std::size_t> word_of;             // the word of each slot
    for (std::size_t w = 0; w < written[a].size(); ++w) {
      for (const auto& c : written[a][w]) {
        std::vector<std::string> kept;
        for (std::size_t i = 0; i < c.tiles.size(); ++i) {
          // A tile written by name stays even when the pool lacks it, so that ParseStage can warn
          // about it by name. A tile from an @NAME has to be in the pool, apart from the first
          // choice of the first answer, which is what fills the pool.
          if (!c.listed[i] || pool.count(c.tiles[i]) || (a == 0 && kept.empty() && i == 0)) {
            kept.push_back(c.tiles[i]);
          }
        }
        if (kept.empty()) {
          error(Ordinal(a) + ": no tile of '" + c.tiles[0] + "|...' reaches the pool");
          return false;
        }
        slots.push_back(std::move(kept));
        word_of.push_back(w);
      }
    }
    std::size_t combinations = 1;
    for (const auto& s : slots) {
      // Tested after every factor, so the product stops soon after the limit and cannot overflow.
      // Three slots of 16 tiles give 4096 and pass; one more slot of 2 makes 8192 and fails.
      combinations *= s.size();
      if (combinations > kMaxCombinations) {
        error("the choices give more than " + std::to_string(kMaxCombinations) +
              " combinations; write fewer choices or split the level");
        return false;
      }
    }
    // A combination the pool cannot build (a choice taken twice that has one tile)
    // can never be played: left out, unless nothing else of this answer is left.
    std::vector<std::size_t> pick(slots.size(), 0);
    // Counts the accepted combinations including repeats, so 0 means that the pool can build none
    // of them, not that they were seen before.
    std::size_t kept = 0;
    SourceAnswer fallback;
    for (std::size_t n = 0; n < combinations; ++n) {
      SourceAnswer answer(written[a].size());
      for (std::size_t s = 0; s < slots.size(); ++s) answer[word_of[s]].push_back(slots[s][pick[s]]);
      // Combination 0 takes the first tile of every slot, that is, the answer as written with its
      // first choices.
      if (n == 0) fallback = answer;
      // The first combination of the first answer goes in untested, because the pool is built from
      // it. It therefore always becomes out[0], and ParseStage relies on that when it checks from
      // index 1.
      if (Buildable(answer, pool) || (a == 0 && n == 0)) {
        ++kept;
        auto key = answer;
        // Only the key is sorted; the answer itself keeps the written order of its tiles.
        for (auto& w : key) std::sort(w.begin(), w.end());
        if (seen.insert(key).second) out.push_back(std::move(answer));
        if (out.size() > static_cast<std::size_t>(kMaxAnswers)) {
          error("the choices give more than " + std::to_string(kMaxAnswers) +
                " answers; write fewer choices or split the level");
          return false;
        }
      }
      // Works like an odometer: slots of 2 and 3 tiles run 00, 01, 02, 10, 11, 12. The test s-- >
      // 0 lets the unsigned index reach slot 0 and stop there.
      for (std::size_t s = slots.size(); s-- > 0;) {  // the last slot turns fastest
        if (++pick[s] < slots[s].size()) break;
        pick[s] = 0;
      }
    }
    if (kept == 0) {  // kept as written, so that the pool check names what is missing
      auto key = fallback;
      for (auto& w : key) std::sort(w.begin(), w.end());
      if (seen.insert(key).second) out.push_back(std::move(fallback));
    }
  }
  return true;
}

}  // namespace

std::string Diagnostic::Format() const {
  std::string out = file;
  if (line > 0) out += ":" + std::to_string(line);
  out += ": ";
  if (warning) out += "warning: ";
  return out + message;
}

// Returns copies, so unlike the views of SplitBlanks the words may outlive the text.
std::vector<std::string> SplitWords(std::string_view text) {
  std::vector<std::string> out;
  for (auto w : SplitBlanks(text)) out.emplace_back(w);
  return out;
}

// The first answer goes in whole, even if it is already at kPoolSize or above; options only fill
// the room that is left, in their written order. Repeats stay, because each entry is one tile.
std::vector<std::string> BuildPool(const std::vector<std::string>& first_answer,
                                   const std::vector<std::string>& options) {
  std::vector<std::string> pool = first_answer;
  for (const auto& o : options) {
    if (pool.size() >= static_cast<std::size_t>(kPoolSize)) break;
    pool.push_back(o);
  }
  return pool;
}

// Two questions with the same key count as the same question. Only letter case and the outer
// blanks are evened out; blanks between words still make a difference.
std::string QuestionKey(std::string_view question) {
  std::string key(Trim(question));
  for (std::size_t i = 0; i < key.size(); ++i) {
    auto c = static_cast<unsigned char>(key[i]);
    if (c >= 'A' && c <= 'Z') {
      key[i] = static_cast<char>(c - 'A' + 'a');
    } else if (c == 0xC3 && i + 1 < key.size()) {
      // Latin-1 capitals U+00C0..U+00DE (not U+00D7) are C3 80..C3 9E.
      auto d = static_cast<unsigned char>(key[i + 1]);
      // Upper and lower case lie 0x20 apart in the second byte: C3 89 (É) becomes C3 A9 (é). C3 97
      // is the multiplication sign, which has no lower case.
      if (d >= 0x80 && d <= 0x9E && d != 0x97) key[i + 1] = static_cast<char>(d + 0x20);
      ++i;
    }
  }
  return key;
}

// Returns 0 for a name that is not a stage file or a number outside 1 to kStageCount. Exactly two
// digits are required, so "stage7.txt" gives 0, and so does "stage00.txt". Only '/' separates
// folders here.
int StageNumberFromPath(std::string_view path) {
  const auto slash = path.find_last_of('/');
  // Has to be a named string that lives on, because std::smatch keeps iterators into the text it
  // matched.
  const std::string base(slash == std::string_view::npos ? path : path.substr(slash + 1));
  static const std::regex re("stage([0-9][0-9])\\.txt");
  std::smatch m;
  if (!std::regex_match(base, m, re)) return 0;
  const int n = std::stoi(m[1].str());
  return n >= 1 && n <= kStageCount ? n : 0;
}

// Yields one level for each line that is neither blank nor a '#' comment, including lines that
// failed; whether they did shows only in diags, which is added to and not cleared. A failed level
// may lack its question, options or answers.
std::vector<SourceLevel> ParseStage(std::string_view text, const std::string& file,
                                    const Catalogue& catalogue, std::vector<Diagnostic>& diags,
                                    const ParseOptions& options) {
  std::vector<SourceLevel> levels;
  std::unordered_map<std::string, int> question_lines;
  // The line of the first level beyond kLevelsPerStage; 0 while there is none.
  int extra_level_line = 0;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // UTF-8 byte order mark

  int line_no = 0;
  std::size_t pos = 0;
  while (pos <= text.size()) {
    auto end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view raw = text.substr(pos, end - pos);
    pos = end + 1;
    ++line_no;
    // Text that ends in a newline leaves one empty piece behind it, which is not a line.
    if (end == text.size() && raw.empty()) break;

    // This also removes the '\r' of a CRLF line end.
    const std::string_view line = Trim(raw);
    if (line.empty() || line[0] == '#') continue;

    // Reporting does not stop anything by itself: the code that calls this must clear ok or leave
    // the line.
    const auto error = [&](std::string message) {
      diags.push_back({file, line_no, std::move(message), false});
    };
    const auto warn = [&](std::string message) {
      diags.push_back({file, line_no, std::move(message), true});
    };

    SourceLevel level;
    level.line = line_no;
    // The current level is not in the list yet, so a size equal to the limit means that this line
    // is the first one too many.
    if (static_cast<int>(levels.size()) == kLevelsPerStage && !extra_level_line) {
      extra_level_line = line_no;
    }

    // The decoded text is thrown away. This is only a check, made before the bytes are split and
    // quoted in messages.
    try {
      (void)DecodeUtf8(line);
    } catch (const std::exception& e) {
      error(std::string("the line is not valid UTF-8 (") + e.what() + ")");
      // Pushed although it is empty, so that one bad line does not also cause a message about a
      // wrong number of levels.
      levels.push_back(std::move(level));
      continue;
    }

    // QUESTION = ...: the first '=' with blanks (or the line's end) around it.
    std::size_t eq = std::string_view::npos;
    // In 'a=b = c' the first '=' has no blanks around it, so the split is at the second.
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (line[i] == '=' && (i == 0 || IsBlank(line[i - 1])) &&
          (i + 1 == line.size() || IsBlank(line[i + 1]))) {
        eq = i;
        break;
      }
    }
    if (eq == std::string_view::npos) {
      error("expected 'QUESTION = ANSWER [|| ANSWER ...] : OPTIONS', found no ' = '");
      levels.push_back(std::move(level));
      continue;
    }
    level.question = std::string(Trim(line.substr(0, eq)));
    const auto question_words = SplitWords(level.question);
    bool ok = true;
    if (level.question.empty()) {
      // Parsing goes on after this, so the mistakes in the rest of the line show up in the same
      // run.
      error("no question before ' = '");
      ok = false;
    }

    const auto tokens = SplitBlanks(line.substr(eq + 1));
    std::size_t colon = std::string_view::npos;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
      // There is no break, so the last ':' wins; an earlier one is reported with the answers
      // below.
      if (tokens[i] == ":") colon = i;
    }
    if (colon == std::string_view::npos) {
      std::string glued;
      for (auto t : tokens) {
        // Takes the first token with a ':' inside it, the likeliest place where the blanks were
        // forgotten.
        if (glued.empty() && t.find(':') != std::string_view::npos) glued = std::string(t);
      }
      if (!glued.empty()) {
        error("no ' : ' before the options: put blanks around the ':' in " + Quoted(glued));
      } else {
        error("no ' : ' before the options (end the line with ' :' when there are none)");
      }
      levels.push_back(std::move(level));
      continue;
    }

    // Gives back the catalogue's own name for a token. On failure it gives back the token as
    // written, which the options keep and ParseChoice leaves out.
    const auto resolve = [&](std::string_view token, std::string& name) {
      if (const auto* e = catalogue.Resolve(token)) {
        name = e->name;
        return true;
      }
      error(UnknownTokenMessage(token, catalogue));
      name = std::string(token);
      return false;
    };

    // Answers: "||" between answers, "/" between words, "a|b" a choice of tiles.
    std::vector<std::vector<std::vector<Choice>>> written(1, std::vector<std::vector<Choice>>(1));
    for (std::size_t i = 0; i < colon; ++i) {
      const auto t = tokens[i];
      if (t == "||") {
        // The 1 is a size: a new answer starts with one empty word. The tiles go to
        // written.back().back(), which needs a word to exist.
        written.emplace_back(1);
      } else if (t == "/") {
        written.back().emplace_back();
      } else if (t == ":") {
        error("':' inside the answers: only the last ' : ' starts the options");
        ok = false;
      } else {
        Choice choice;
        // ParseChoice stands on the left of && so that it still runs, and reports, when ok is
        // already false.
        ok = ParseChoice(t, options, choice, error, resolve) && ok;
        // Pushed even after a failure, so the word is not reported as empty on top of it.
        written.back().back().push_back(std::move(choice));
      }
    }
    for (std::size_t i = colon + 1; i < tokens.size(); ++i) {
      const auto t = tokens[i];
      if (t == "||" || t == "/") {
        error(Quoted(t) + " among the options: options are emoji tokens separated by blanks");
        ok = false;
        continue;
      }
      if (t.find('|') != std::string_view::npos || t[0] == '@') {
        error(Quoted(t) + " among the options: choices and '@' names belong in the answers");
        ok = false;
        continue;
      }
      std::string name;
      ok = resolve(t, name) && ok;
      level.options.push_back(std::move(name));
    }

    std::size_t first_size = 0;
    for (std::size_t a = 0; a < written.size(); ++a) {
      const auto& answer = written[a];
      // Counts choices, not tiles: 'a|b c' takes two places in the answer row.
      std::size_t emojis = 0;
      bool empty = true;
      for (std::size_t w = 0; w < answer.size(); ++w) {
        emojis += answer[w].size();
        if (!answer[w].empty()) empty = false;
      }
      if (empty) {
        error(Ordinal(a) + " is empty");
        ok = false;
        continue;
      }
      for (std::size_t w = 0; w < answer.size(); ++w) {
        if (answer[w].empty()) {
          error(Ordinal(a) + ": word " + std::to_string(w + 1) +
                " has no emojis (two '/' in a row, or one at an end)");
          ok = false;
        }
      }
      // Skipped without a question, which has its own message already.
      if (!level.question.empty() && answer.size() != question_words.size()) {
        error(Ordinal(a) + " has " + std::to_string(answer.size()) + " word" +
              (answer.size() == 1 ? "" : "s") + ", the question " + Quoted(level.question) +
              " has " + std::to_string(question_words.size()));
        ok = false;
      }
      // The first answer sets the length of the row; later answers may be shorter but not longer.
      if (a == 0) {
        first_size = emojis;
        if (emojis > static_cast<std::size_t>(kMaxSlots)) {
          error("the first answer has " + std::to_string(emojis) + " emojis, at most " +
                std::to_string(kMaxSlots) + " fit the answer row");
          ok = false;
        }
      } else if (emojis > first_size) {
        error(Ordinal(a) + " has " + std::to_string(emojis) +
              " emojis, more than the first answer's " + std::to_string(first_size));
        ok = false;
      }
    }

    // The first answer is every word's first choice; it fills the row and the pool.
    std::vector<std::string> first;
    for (const auto& w : written[0])
      for (const auto& c : w)
        if (!c.tiles.empty()) first.push_back(c.tiles[0]);
    // Maps a tile name to how many of it the pool holds.
    std::map<std::string, int> pool;
    for (const auto& n : BuildPool(first, level.options)) ++pool[n];
    if (ok) ok = ExpandAnswers(written, pool, level.answers, error);
    if (!ok) {  // the levels that failed keep their first choices, for the messages
      // ExpandAnswers may have added some answers before it gave up, so the list is emptied before
      // the first choices go in.
      level.answers.clear();
      for (const auto& answer : written) {
        SourceAnswer plain;
        for (const auto& w : answer) {
          plain.emplace_back();
          for (const auto& c : w)
            if (!c.tiles.empty()) plain.back().push_back(c.tiles[0]);
        }
        level.answers.push_back(std::move(plain));
      }
    }

    if (ok) {
      std::set<std::string> reported;
      // Starts at 1 because the pool contains the whole first answer. What can fall short here is
      // an answer that ExpandAnswers kept although the pool cannot build it.
      for (std::size_t a = 1; a < level.answers.size(); ++a) {
        std::map<std::string, int> need;
        for (const auto& w : level.answers[a]) {
          for (const auto& n : w) ++need[n];
        }
        for (const auto& [n, count] : need) {
          // The count test comes first because pool[n] on its own would insert a missing name.
          const int have = pool.count(n) ? pool[n] : 0;
          if (count > have) {
            std::string message = Ordinal(a) + " needs " + std::to_string(count) + " " + Quoted(n) +
                                  " tile" + (count == 1 ? "" : "s") + ", the pool has " +
                                  std::to_string(have) + " (pool: the first answer, then the first " +
                                  std::to_string(kPoolSize - static_cast<int>(first.size())) +
                                  " options; levellint rejects this)";
            // The key joins name and number, so several answers short of the same two tiles give
            // one warning, while an answer that needs three gives another.
            if (reported.insert(n + "#" + std::to_string(count)).second) warn(std::move(message));
          }
        }
      }
      if (!level.question.empty()) {
        // emplace leaves an existing entry alone, so every repeat points to the first line with
        // that question. Levels with errors are not entered.
        const auto [it, fresh] = question_lines.emplace(QuestionKey(level.question), line_no);
        if (!fresh) {
          warn("the question " + Quoted(level.question) + " repeats line " +
               std::to_string(it->second) + " (levellint rejects this)");
        }
      }
    }
    levels.push_back(std::move(level));
  }

  const int count = static_cast<int>(levels.size());
  if (count > kLevelsPerStage) {
    diags.push_back({file, extra_level_line,
                     "level " + std::to_string(kLevelsPerStage + 1) + " of " + std::to_string(count) +
                         ": a stage file holds exactly " + std::to_string(kLevelsPerStage) +
                         " levels",
                     false});
  } else if (count < kLevelsPerStage && !options.partial) {
    // With options.partial too few levels are accepted, but too many remain an error. A file
    // without levels has no line to point to, hence 0.
    diags.push_back({file, levels.empty() ? 0 : levels.back().line,
                     std::to_string(count) + " level" + (count == 1 ? "" : "s") +
                         ", a stage file holds exactly " + std::to_string(kLevelsPerStage),
                     false});
  }
  return levels;
}

// Uses ordered_json because it keeps keys in the order they were added, where the plain json type
// sorts them.
std::string LevelJsonText(const SourceLevel& level, const Catalogue& catalogue) {
  using nlohmann::ordered_json;
  ordered_json answers = ordered_json::array();
  for (const auto& answer : level.answers) {
    ordered_json blocks = ordered_json::array();
    for (const auto& word : answer) {
      ordered_json emojis = ordered_json::array();
      std::string chars;
      for (const auto& name : word) {
        emojis.push_back({{"emojiName", name}});
        // A name the catalogue does not know still gets its emojiName entry but adds nothing to
        // emojisString.
        if (const auto* e = catalogue.Find(name)) chars += e->chars;
      }
      blocks.push_back({{"emojis", emojis}, {"emojisString", chars}});
    }
    answers.push_back({{"blocks", blocks}});
  }
  ordered_json root = {{"question", level.question},
                       {"options", level.options},
                       {"answer", answers}};
  // dump throws on text that is not valid UTF-8. ParseStage sets a question only after the line
  // has passed its UTF-8 check.
  return root.dump(2) + "\n";
}

}  // namespace quibbly::tools
