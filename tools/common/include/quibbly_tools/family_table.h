// The synonym families (content/levels/families.txt): sets of tiles that mean the
// same thing, so a level that accepts one of them must accept every one of them that
// reaches its pool (levellint), and an answer may name a whole family (`@hearts`,
// levelc).
//
//   hearts = red_heart orange_heart yellow_heart ; not RED ORANGE YELLOW
//   red = red_circle red_square red_heart ; only RED
//
// `; only WORDS` limits the family to answer words that are one of WORDS (or begin
// or end with one of them, for compounds such as REDWOOD); `; not WORDS` leaves those
// words out (a red heart standing for RED is a colour, not love). `; lookalike` marks
// tiles that cannot be told apart at tile size (the mage as man or woman): such a
// family holds for every word, since what the word means cannot tell the tiles apart
// on the board, so it takes no `only` or `not`.
//
//   role_mage = mage man_mage woman_mage ; lookalike
//
// `; category` marks a family whose members are kinds of the thing its `only` words
// name (hands for HAND, balls for BALL). It holds for a listed word and its plural
// (HAND, HANDS) however the word is spelled, but for a compound that only holds a
// listed word (FOOTBALL, HANDSTAND) just where the compound is spelled with several
// different tiles, one of them for that part: a single tile, or one tile twice for a
// plural (STRAWBERRIES), shows the compound's own thing (a soccer ball is a football;
// a volleyball is a ball but no football).
//
//   balls = soccer_ball basketball volleyball ; only BALL ; category
#pragma once

#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "quibbly_tools/level_source.h"

namespace quibbly::tools {

struct Family {
  std::string name;
  std::vector<std::string> members;
  std::vector<std::string> only;   // word keys; empty: every word
  std::vector<std::string> never;  // word keys
  bool lookalike = false;          // the tiles look the same: every word, no only/not
  bool category = false;           // kinds of what `only` names: compounds in parts only
  int line = 0;

  // Whether the family holds for the question word with key `word` (WordKey) where
  // that word is spelled with `tiles` different tiles.
  bool AppliesTo(std::string_view word, std::size_t tiles = 1) const;
  // Whether the family's members stand for the whole word `word` (not for one part of
  // a compound spelled in tiles, as a category family does in CANDLELIGHT).
  bool NamesWhole(std::string_view word) const;
};

// Whether the word key `word` is `listed`, or begins or ends with it (three letters or more).
bool WordNamed(std::string_view word, std::string_view listed);
// Whether the word key `word` is `listed` or its plural with S or ES (HAND, HANDS; BOX, BOXES).
bool WordOrPlural(std::string_view word, std::string_view listed);

class FamilyTable {
 public:
  // Maps a member token to its tile name; empty when the token is unknown.
  using NameCheck = std::function<std::string(const std::string& token)>;

  // Errors (with file and line) go to `diags`: a line without ' = ', a family without
  // members, an unknown member, a family defined twice, an unknown '; ' clause.
  static FamilyTable Parse(std::string_view text, const std::string& file, const NameCheck& known,
                           std::vector<Diagnostic>& diags);

  const Family* Find(std::string_view name) const;
  // The tiles other than `tile` that mean what `tile` means when it spells, among
  // `tiles` different tiles in all, the question word with key `word`.
  std::set<std::string> Kin(const std::string& tile, std::string_view word, std::size_t tiles = 1) const;
  // The names of the families of `tile` that hold for `word` spelled with `tiles` different tiles.
  std::vector<std::string> FamiliesOf(const std::string& tile, std::string_view word, std::size_t tiles = 1) const;
  // Whether `a` and `b` both stand for the whole word `word` in one family that holds
  // for it: then two of them in that word are a plural of different tiles, while a
  // compound spelled in parts (candle and light bulb for CANDLELIGHT) may hold both.
  bool OneThing(const std::string& a, const std::string& b, std::string_view word, std::size_t tiles) const;
  // Whether `a` and `b` are together only in look-alike families among those that
  // hold for `word` (they look the same rather than mean the same).
  bool OnlyLookAlike(const std::string& a, const std::string& b, std::string_view word,
                     std::size_t tiles = 1) const;

  const std::vector<Family>& families() const { return families_; }

 private:
  std::vector<Family> families_;
  std::unordered_map<std::string, std::vector<std::size_t>> by_member_;
};

}  // namespace quibbly::tools
