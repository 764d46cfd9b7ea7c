// Unit tests of the content tools' shared code (tools/common).
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "quibbly_tools/catalogue.h"
#include "quibbly_tools/content_table.h"
#include "quibbly_tools/emoji_test.h"
#include "quibbly_tools/family_table.h"
#include "quibbly_tools/level_lint.h"
#include "quibbly_tools/level_source.h"
#include "quibbly_tools/naming.h"
#include "quibbly_tools/utf8.h"
#include "quibbly_tools/word_list.h"

using namespace quibbly::tools;

namespace {

// A small test list in the format of emoji-test.txt.
const char* kMiniList = R"(# group: Smileys & Emotion

# subgroup: face-smiling
1F600                                                  ; fully-qualified     # 😀 E1.0 grinning face
# subgroup: heart
2764 FE0F                                              ; fully-qualified     # ❤️ E0.6 red heart
2764                                                   ; unqualified         # ❤ E0.6 red heart

# group: People & Body
# subgroup: hand-fingers-closed
1F44D                                                  ; fully-qualified     # 👍 E0.6 thumbs up
1F44D 1F3FD                                            ; fully-qualified     # 👍🏽 E1.0 thumbs up: medium skin tone
# subgroup: person-role
1F468 200D 1F680                                       ; fully-qualified     # 👨‍🚀 E4.0 man astronaut

# group: Component
1F3FB                                                  ; component           # 🏻 E1.0 light skin tone

# group: Animals & Nature
1F431                                                  ; fully-qualified     # 🐱 E0.6 cat face
2B50                                                   ; fully-qualified     # ⭐ E0.6 star
1F31F                                                  ; fully-qualified     # 🌟 E0.6 glowing star
2694 FE0F                                              ; fully-qualified     # ⚔️ E1.0 crossed swords
1F5E1 FE0F                                             ; fully-qualified     # 🗡️ E0.7 dagger
1F680                                                  ; fully-qualified     # 🚀 E0.6 rocket
0023 FE0F 20E3                                         ; fully-qualified     # #️⃣ E0.6 keycap: #
0031 FE0F 20E3                                         ; fully-qualified     # 1️⃣ E0.6 keycap: 1
)";

// Gives 12 entries from the 15 data lines: the unqualified heart, the skin-toned thumb and the
// component are left out. The stream is made anew on each call because parsing reads it to the
// end.
Catalogue MiniCatalogue() {
  std::istringstream in(kMiniList);
  return Catalogue::FromEmojiTest(ParseEmojiTest(in));
}

// Parses text as if it were stage01.txt, which is why expected messages start with that name.
// Diagnostics are added to the caller's list, so a test that parses twice must clear it in
// between. With partial left true, a text of one or two levels is accepted without a complaint
// about the count.
std::vector<SourceLevel> Parse(const std::string& text, std::vector<Diagnostic>& diags,
                               bool partial = true) {
  static const Catalogue cat = MiniCatalogue();
  ParseOptions o;
  o.partial = partial;
  return ParseStage(text, "stage01.txt", cat, diags, o);
}

// A level parsed with a small family table and word list.
std::vector<SourceLevel> ParseWithTables(const std::string& text, std::vector<Diagnostic>& diags) {
  // The catalogue and both tables are static and so are built on the first call and shared by the
  // later ones. The order matters: families needs the catalogue, and words needs both, since its
  // STAR entry refers to @stars.
  static const Catalogue cat = MiniCatalogue();
  const auto known = [&](const std::string& t) {
    const auto* e = cat.Resolve(t);
    // An empty string is the answer for an unknown tile; characters and names both come back as
    // the catalogue's name.
    return e ? e->name : std::string();
  };
  static std::vector<Diagnostic> table_diags;
  static const FamilyTable families = FamilyTable::Parse("stars = star glowing_star\n", "f.txt", known, table_diags);
  // STAR lists glowing_star before the family, so its tiles are glowing_star and then star. The
  // repeated glowing_star from the family adds nothing.
  static const WordList words = WordList::Parse("STAR = glowing_star | @stars\nROCKET = rocket\n", "w.txt", cat,
                                                families, table_diags);
  // Checked on each call, though the tables are parsed once: a broken table would otherwise look
  // like a fault in the level being tested.
  EXPECT_TRUE(table_diags.empty());
  ParseOptions o;
  o.partial = true;
  // The options hold plain pointers, so the tables must outlive the parse; being static, they do.
  o.words = &words;
  o.families = &families;
  return ParseStage(text, "stage01.txt", cat, diags, o);
}

// Keeps the order of the diagnostics, so comparing the result checks the order and number of
// messages as well as their text.
std::vector<std::string> Formatted(const std::vector<Diagnostic>& diags) {
  std::vector<std::string> out;
  for (const auto& d : diags) out.push_back(d.Format());
  return out;
}

}  // namespace

TEST(Naming, Examples) {
  EXPECT_EQ(EmojiName("red heart"), "red_heart");
  EXPECT_EQ(EmojiName("man astronaut"), "man_astronaut");
  // '#' and '*' are spelled out because other punctuation only separates words; dropped, they
  // would leave both keycaps with the same name.
  EXPECT_EQ(EmojiName("keycap: #"), "keycap_hash");
  EXPECT_EQ(EmojiName("keycap: *"), "keycap_asterisk");
  EXPECT_EQ(EmojiName("keycap: 10"), "keycap_10");
  // The accent is folded to a plain o, and the curly apostrophe separates like a blank, giving
  // d_ivoire and not divoire.
  EXPECT_EQ(EmojiName("flag: Côte d’Ivoire"), "flag_cote_d_ivoire");
  EXPECT_EQ(EmojiName("flag: São Tomé & Príncipe"), "flag_sao_tome_and_principe");
  EXPECT_EQ(EmojiName("flag: Åland Islands"), "flag_aland_islands");
  EXPECT_EQ(EmojiName("flag: Curaçao"), "flag_curacao");
  // The full stop and the blank after it make a single underscore, not two.
  EXPECT_EQ(EmojiName("flag: St. Barthélemy"), "flag_st_barthelemy");
  EXPECT_EQ(EmojiName("flag: Réunion"), "flag_reunion");
  EXPECT_EQ(EmojiName("piñata"), "pinata");
  EXPECT_EQ(EmojiName("A button (blood type)"), "a_button_blood_type");
  EXPECT_EQ(EmojiName("Japanese “here” button"), "japanese_here_button");
  EXPECT_EQ(EmojiName("T-Rex"), "t_rex");
  // Separators at either end leave no underscore behind.
  EXPECT_EQ(EmojiName("  -- x --  "), "x");
  EXPECT_EQ(EmojiName("e\xCC\x81t\xC3\xA9"), "ete");  // combining acute, and precomposed é
}

TEST(EmojiTestList, ParsesGroupsAndFilters) {
  std::istringstream in(kMiniList);
  const auto entries = ParseEmojiTest(in);
  // The parser keeps each data line whatever its status; leaving entries out is the job of
  // IsCatalogued. Comments, blank lines and headings make no entry, but the headings set the group
  // and subgroup of the lines after them.
  ASSERT_EQ(entries.size(), 15u);
  EXPECT_EQ(entries[0].readable, "grinning face");
  EXPECT_EQ(entries[0].group, "Smileys & Emotion");
  EXPECT_EQ(entries[0].subgroup, "face-smiling");
  // U+FE0F stays part of the sequence. It is what tells this entry from the unqualified heart on
  // the next line.
  EXPECT_EQ(entries[1].codepoints, (std::u32string{0x2764, 0xFE0F}));
  EXPECT_FALSE(IsCatalogued(entries[2]));  // unqualified
  EXPECT_FALSE(IsCatalogued(entries[4]));  // skin tone
  EXPECT_FALSE(IsCatalogued(entries[6]));  // component
  // The astronaut is a joined sequence of three code points, and is still an entry of its own.
  EXPECT_TRUE(IsCatalogued(entries[5]));
}

TEST(EmojiTestList, MalformedLineNamesTheLine) {
  // The line lacks the '#' part that carries the readable name, without which no name can be made.
  std::istringstream in("1F600 ; fully-qualified\n");
  try {
    ParseEmojiTest(in);
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("line 1"), std::string::npos) << e.what();
  }
}

TEST(Catalogue, DuplicateNameFailsLoudly) {
  // The readable names differ, but a blank and a hyphen both turn into an underscore, so both
  // become grinning_face. Names are the keys of the JSON text, so one entry would otherwise
  // replace the other.
  std::istringstream in("1F600 ; fully-qualified # 😀 E1.0 grinning face\n"
                        "1F601 ; fully-qualified # 😁 E1.0 grinning-face\n");
  try {
    Catalogue::FromEmojiTest(ParseEmojiTest(in));
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "duplicate emoji name 'grinning_face': line 1 'grinning face' and line 2 'grinning-face'");
  }
}

TEST(Catalogue, TheInstalledListGives1870UniqueNames) {
  // The path is a macro set by the build, so this test reads the installed list rather than the
  // small one above.
  std::ifstream in(QUIBBLY_EMOJI_TEST_TXT);
  ASSERT_TRUE(in) << QUIBBLY_EMOJI_TEST_TXT;
  const auto cat = Catalogue::FromEmojiTest(ParseEmojiTest(in));
  // Tied to the installed list: a list with more or fewer catalogued emoji needs a new number
  // here.
  EXPECT_EQ(cat.size(), 1870u);
  for (const char* n : {"red_heart", "man_astronaut", "keycap_hash", "flag_cote_d_ivoire", "cat_face",
                        "flag_france", "keycap_1", "ship", "ice", "coin", "fox", "panda"}) {
    EXPECT_NE(cat.Find(n), nullptr) << n;
  }
  for (const auto& e : cat.entries()) {
    EXPECT_EQ(e.readable.find("skin tone"), std::string::npos);
    // Finds the first character outside lower-case letters, digits and the underscore; npos means
    // there is none.
    EXPECT_EQ(e.name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_"), std::string::npos) << e.name;
  }
}

TEST(Catalogue, JsonRoundTripAndLookups) {
  const auto cat = MiniCatalogue();
  ASSERT_EQ(cat.size(), 12u);
  const auto back = Catalogue::Parse(cat.ToJsonText());
  ASSERT_EQ(back.size(), cat.size());
  // Compared by position, so the order of the entries has to survive the round trip too. The size
  // check before it is an ASSERT because a shorter list would be read past its end.
  for (std::size_t i = 0; i < cat.size(); ++i) {
    EXPECT_EQ(back.entries()[i].name, cat.entries()[i].name);
    EXPECT_EQ(back.entries()[i].chars, cat.entries()[i].chars);
    EXPECT_EQ(back.entries()[i].codepoints, cat.entries()[i].codepoints);
    EXPECT_EQ(back.entries()[i].group, cat.entries()[i].group);
    EXPECT_EQ(back.entries()[i].subgroup, cat.entries()[i].subgroup);
    EXPECT_EQ(back.entries()[i].readable, cat.entries()[i].readable);
  }
  const auto j = nlohmann::json::parse(cat.ToJsonText());
  // Code points are written as hex text, one string for each, not as numbers. The keycap below
  // shows that short ones are padded to four digits, 0023.
  EXPECT_EQ(j["red_heart"]["codepoints"], nlohmann::json::array({"2764", "FE0F"}));
  EXPECT_EQ(j["red_heart"]["chars"], "\u2764\uFE0F");
  EXPECT_EQ(j["red_heart"]["group"], "Smileys & Emotion");
  EXPECT_EQ(j["red_heart"]["subgroup"], "heart");
  EXPECT_EQ(j["red_heart"]["readable"], "red heart");
  EXPECT_EQ(j["keycap_hash"]["codepoints"], nlohmann::json::array({"0023", "FE0F", "20E3"}));

  // Lookup by characters ignores U+FE0F on both sides, so a heart typed with or without it finds
  // the same entry. The ASSERT comes first because the next line uses the pointer.
  ASSERT_NE(cat.FindByChars("❤️"), nullptr);
  EXPECT_EQ(cat.FindByChars("❤️")->name, "red_heart");
  EXPECT_EQ(cat.FindByChars("❤")->name, "red_heart");            // without U+FE0F
  EXPECT_EQ(cat.FindByChars("⭐\xEF\xB8\x8F")->name, "star");     // with a needless U+FE0F
  EXPECT_EQ(cat.FindByChars("#⃣")->name, "keycap_hash");
  EXPECT_EQ(cat.FindByChars("👨‍🚀")->name, "man_astronaut");
  // A skin-toned thumb is not quietly taken for the plain one: the tone is part of what is looked
  // up.
  EXPECT_EQ(cat.FindByChars("👍🏽"), nullptr);
  // Resolve takes either a name or the characters themselves, but only exact ones. A near miss
  // such as "rockets" gives null, and finding a likely name is left to Suggest.
  EXPECT_EQ(cat.Resolve("rocket")->name, "rocket");
  EXPECT_EQ(cat.Resolve("🚀")->name, "rocket");
  EXPECT_EQ(cat.Resolve("rockets"), nullptr);
  ASSERT_FALSE(cat.Suggest("rockt").empty());
  EXPECT_EQ(cat.Suggest("rockt")[0], "rocket");
  // The best match comes first, and capitals and blanks do not keep it from being found.
  EXPECT_EQ(cat.Suggest("Cat Face")[0], "cat_face");
}

TEST(Catalogue, LoadErrorsNameTheFile) {
  try {
    Catalogue::Load("/nonexistent/catalogue.json");
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("/nonexistent/catalogue.json"), std::string::npos);
  }
  // This is valid JSON, but the characters "a" do not match code point 1F600. Bad content must
  // throw just as an unreadable file does.
  EXPECT_THROW(Catalogue::Parse(R"({"x": {"codepoints": ["1F600"], "chars": "a", "group": "", "subgroup": "", "readable": ""}})"),
               std::runtime_error);
}

TEST(Utf8, RoundTripAndErrors) {
  const std::string s = "a€😀";
  // Covers one, three and four byte sequences in one string.
  EXPECT_EQ(DecodeUtf8(s), (std::u32string{U'a', 0x20AC, 0x1F600}));
  EXPECT_EQ(EncodeUtf8(DecodeUtf8(s)), s);
  // C3 announces a second byte that never comes.
  EXPECT_THROW(DecodeUtf8("\xC3"), std::invalid_argument);
  // These two bytes would spell '/', which has to be written as one byte.
  EXPECT_THROW(DecodeUtf8("\xC0\xAF"), std::invalid_argument);  // overlong
  EXPECT_THROW(DecodeUtf8("\xED\xA0\x80"), std::invalid_argument);  // surrogate
  EXPECT_EQ(StripVariationSelectors("❤️x"), "❤x");
  EXPECT_EQ(CodePointHex(0x23), "0023");
  // Four digits is the least, not the most: five-digit values are written whole.
  EXPECT_EQ(CodePointHex(0x1F600), "1F600");
}

TEST(LevelSource, ParsesTheReadmeExample) {
  std::vector<Diagnostic> diags;
  // '||' parts the answers, '/' the words of an answer, blanks the tiles of a word, and ':' starts
  // the options.
  const auto levels = Parse(
      "STAR WARS = star / crossed_swords || glowing_star / crossed_swords : glowing_star dagger rocket\n", diags);
  EXPECT_TRUE(diags.empty()) << (diags.empty() ? "" : diags[0].Format());
  ASSERT_EQ(levels.size(), 1u);
  const auto& l = levels[0];
  EXPECT_EQ(l.line, 1);
  EXPECT_EQ(l.question, "STAR WARS");
  ASSERT_EQ(l.answers.size(), 2u);
  // An answer is a list of words and each word a list of tiles, so a word of one tile is still a
  // list.
  EXPECT_EQ(l.answers[0], (SourceAnswer{{"star"}, {"crossed_swords"}}));
  EXPECT_EQ(l.answers[1], (SourceAnswer{{"glowing_star"}, {"crossed_swords"}}));
  // Holds what stands after the colon and nothing from the answers; star and crossed_swords are
  // not repeated here.
  EXPECT_EQ(l.options, (std::vector<std::string>{"glowing_star", "dagger", "rocket"}));
}

TEST(LevelSource, JsonHasExactlyTheLevelFormat) {
  std::vector<Diagnostic> diags;
  // Mixes names and characters, with the heart typed without U+FE0F. The question keeps it as
  // typed, while the block's string takes the catalogue's characters, U+FE0F included. The first
  // word has two tiles, so its string holds the cat twice.
  const auto levels = Parse("CAT ❤ = 🐱 cat_face / ❤ : 🚀\n", diags);
  ASSERT_TRUE(diags.empty());
  static const Catalogue cat = MiniCatalogue();
  // The ordered type keeps the keys as written; the plain one would sort them and hide a wrong
  // order.
  const auto j = nlohmann::ordered_json::parse(LevelJsonText(levels[0], cat));
  const auto want = nlohmann::ordered_json::parse(R"({
    "question": "CAT ❤",
    "options": ["rocket"],
    "answer": [{"blocks": [
      {"emojis": [{"emojiName": "cat_face"}, {"emojiName": "cat_face"}], "emojisString": "🐱🐱"},
      {"emojis": [{"emojiName": "red_heart"}], "emojisString": "❤️"}]}]})");
  EXPECT_EQ(j, want) << j.dump();
  std::vector<std::string> keys;
  for (const auto& [k, v] : j.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"question", "options", "answer"}));
}

TEST(LevelSource, CrLfBomCommentsBlanksAndNoOptions) {
  std::vector<Diagnostic> diags;
  const auto levels = Parse("\xEF\xBB\xBF# comment\r\n\r\n  STAR = star :\r\n\tROCKET\t=\trocket\t:\tstar\t\r\n", diags);
  EXPECT_TRUE(diags.empty()) << (diags.empty() ? "" : diags[0].Format());
  ASSERT_EQ(levels.size(), 2u);
  EXPECT_EQ(levels[0].line, 3);
  EXPECT_TRUE(levels[0].options.empty());
  EXPECT_EQ(levels[1].question, "ROCKET");
  EXPECT_EQ(levels[1].options, std::vector<std::string>{"star"});
}

TEST(LevelSource, ErrorsNameFileLineAndToken) {
  std::vector<Diagnostic> diags;
  Parse("STAR = star : rockt\nSTAR WARS = star : dagger\n", diags);
  // An error on the first line does not stop the parse, so one run reports both. The second line
  // is wrong because each word of the question needs its own part of the answer: STAR WARS has 2,
  // "star" is 1.
  EXPECT_EQ(Formatted(diags),
            (std::vector<std::string>{
                "stage01.txt:1: unknown emoji 'rockt' (did you mean 'rocket'?)",
                "stage01.txt:2: the first answer has 1 word, the question 'STAR WARS' has 2"}));
}

TEST(LevelSource, QuestionMayHoldEqualsSignsWithoutBlanks) {
  std::vector<Diagnostic> diags;
  // Only an '=' with blanks around it ends the question, so the one inside E=MC2 belongs to the
  // text.
  const auto levels = Parse("E=MC2 = rocket : star\n", diags);
  EXPECT_TRUE(diags.empty());
  EXPECT_EQ(levels[0].question, "E=MC2");
}

TEST(LevelSource, LevelCount) {
  std::string text;
  // Each question gets its own number, which counts as a second word and so needs the second part,
  // keycap_1.
  for (int i = 0; i < 100; ++i) text += "STAR " + std::to_string(i) + " = star / keycap_1 : rocket\n";
  std::vector<Diagnostic> diags;
  // Passing false for partial turns on the check for exactly 100 levels.
  EXPECT_EQ(Parse(text, diags, false).size(), 100u);
  EXPECT_TRUE(diags.empty());
  // The extra level is reported at its own line, 101, where it can be found and removed.
  Parse(text + "EXTRA = star : rocket\n", diags, false);
  ASSERT_EQ(diags.size(), 1u);
  EXPECT_EQ(diags[0].Format(), "stage01.txt:101: level 101 of 101: a stage file holds exactly 100 levels");
  // Parse only adds to the list, so the message before has to be cleared for the next size check
  // to hold.
  diags.clear();
  Parse("STAR = star : rocket\n", diags, false);
  ASSERT_EQ(diags.size(), 1u);
  EXPECT_EQ(diags[0].Format(), "stage01.txt:1: 1 level, a stage file holds exactly 100");
  diags.clear();
  Parse("", diags, false);
  ASSERT_EQ(diags.size(), 1u);
  // With no level there is no line to point to, and the message leaves the number out.
  EXPECT_EQ(diags[0].Format(), "stage01.txt: 0 levels, a stage file holds exactly 100");
}

// The pool is the tiles of the first answer and then the options; a combination counts only if the
// pool has enough of each tile. For STARS it is star, star, glowing_star, rocket: of the four
// combinations, two glowing stars are too many and glowing_star star repeats star glowing_star,
// which leaves two.
TEST(LevelSource, ChoicesGiveEveryCombinationThePoolCanBuild) {
  struct Case {
    const char* line;
    std::vector<SourceAnswer> answers;
  } cases[] = {
      // the last choice turns fastest; the first answer takes every first choice
      {"STAR WARS = star|glowing_star / crossed_swords|dagger : glowing_star dagger",
       {{{"star"}, {"crossed_swords"}}, {{"star"}, {"dagger"}},
        {{"glowing_star"}, {"crossed_swords"}}, {{"glowing_star"}, {"dagger"}}}},
      // a plural: one glowing star in the pool, so not two; the same tiles in another order once
      {"STARS = star|glowing_star star|glowing_star : glowing_star rocket",
       {{{"star", "star"}}, {{"star", "glowing_star"}}}},
      // written answers that repeat an expanded one are dropped
      {"STAR = star|glowing_star || glowing_star || star : glowing_star", {{{"star"}}, {{"glowing_star"}}}},
      // a word of the word list: its tiles that reach the pool, the first one in the row
      {"STAR = @STAR : rocket", {{{"glowing_star"}}}},
      {"STAR = @STAR : star", {{{"glowing_star"}}, {{"star"}}}},
      // a family, and a choice between a tile and a word
      {"STAR ROCKET = @stars / rocket|@ROCKET : glowing_star", {{{"star"}, {"rocket"}}, {{"glowing_star"}, {"rocket"}}}},
  };
  for (const auto& c : cases) {
    std::vector<Diagnostic> diags;
    const auto levels = ParseWithTables(std::string(c.line) + "\n", diags);
    // The message is built only if the check fails, and then there is a first diagnostic to take.
    EXPECT_TRUE(diags.empty()) << c.line << ": " << Formatted(diags)[0];
    ASSERT_EQ(levels.size(), 1u);
    // The order counts: the first answer is the one that fills the pool, so a changed order would
    // change the level itself.
    EXPECT_EQ(levels[0].answers, c.answers) << c.line;
  }
}

// Each line must give its one message and no other, so a failed choice may not set off further
// errors about the same answer. In the @ROCKET case the pool is star and dagger, so the word's
// only tile is out of reach.
TEST(LevelSource, ChoiceErrors) {
  struct Case {
    const char* line;
    const char* message;
  } cases[] = {
      {"STAR = @COMET : rocket", "stage01.txt:1: unknown name '@COMET' (not in the word list or the family table)"},
      {"STAR = star|| : rocket", "stage01.txt:1: an empty choice in 'star||' ('|' between tiles, no blanks)"},
      {"STAR = star : rocket|star", "stage01.txt:1: 'rocket|star' among the options: choices and '@' names belong in the answers"},
      {"STAR = star || @ROCKET : dagger", "stage01.txt:1: answer 2: no tile of 'rocket|...' reaches the pool"},
      // 3 x 3 x 3 x 3 = 81 answers, each one buildable
      {"A B C D = star|glowing_star|rocket / crossed_swords|dagger|keycap_1 / cat_face|red_heart|grinning_face / "
       "thumbs_up|man_astronaut|keycap_hash : glowing_star rocket dagger keycap_1 red_heart grinning_face "
       "man_astronaut keycap_hash",
       "stage01.txt:1: the choices give more than 64 answers; write fewer choices or split the level"},
  };
  for (const auto& c : cases) {
    std::vector<Diagnostic> diags;
    ParseWithTables(std::string(c.line) + "\n", diags);
    EXPECT_EQ(Formatted(diags), std::vector<std::string>{c.message}) << c.line;
  }
}

TEST(ContentTables, ErrorsNameTheFileAndLine) {
  static const Catalogue cat = MiniCatalogue();
  const auto known = [&](const std::string& t) {
    const auto* e = cat.Resolve(t);
    return e ? e->name : std::string();
  };
  std::vector<Diagnostic> diags;
  // The members are given by name and by character and come out as names. The second line is
  // reported and passed over without losing the first.
  const auto families = FamilyTable::Parse("stars = star ⭐ 🌟\nno equals sign\n", "f.txt", known, diags);
  ASSERT_NE(families.Find("stars"), nullptr);
  EXPECT_EQ(families.Find("stars")->members, (std::vector<std::string>{"star", "glowing_star"}));
  // STAR loses both its tiles, one unknown and one from an unknown family, and so is also reported
  // as empty. "SUN =" fails because the line ends right after '=', with no blank to complete ' =
  // '.
  const auto words = WordList::Parse("STAR = comet | @planets\nROCKET = rocket\nROCKET = star\nSUN =\n", "w.txt",
                                     cat, families, diags);
  // The messages are not in line order: w.txt:4 comes first because its form is wrong, ahead of
  // the messages about what the well-formed lines contain.
  EXPECT_EQ(Formatted(diags), (std::vector<std::string>{
                                  "f.txt:2: expected 'NAME = ...', found no ' = '",
                                  "w.txt:4: expected 'NAME = ...', found no ' = '",
                                  "w.txt:1: unknown emoji 'comet' in the word 'STAR'",
                                  "w.txt:1: unknown family 'planets' in the word 'STAR'",
                                  "w.txt:1: the word 'STAR' has no tiles",
                                  "w.txt:3: the word 'ROCKET' is defined twice",
                              }));
  ASSERT_NE(words.Find("ROCKET"), nullptr);
  // The first definition of a repeated word stays in force.
  EXPECT_EQ(*words.Find("ROCKET"), std::vector<std::string>{"rocket"});
}

TEST(ContentTables, FamiliesHoldForTheirWords) {
  std::vector<Diagnostic> diags;
  // The names are passed through unchecked, since blue_heart and blue_circle are not in the small
  // catalogue.
  const auto families = FamilyTable::Parse(
      "hearts = red_heart blue_heart ; not BLUE\nblue = blue_heart blue_circle ; only BLUE\n", "f.txt",
      [](const std::string& t) { return t; }, diags);
  EXPECT_TRUE(diags.empty());
  // Kin gives the other members of the families that hold for the word, without the tile asked
  // about. For LOVE that is hearts alone, because blue is kept for BLUE.
  EXPECT_EQ(families.Kin("red_heart", "LOVE"), (std::set<std::string>{"blue_heart"}));
  // Here it is the other way round: hearts is barred for BLUE, so red_heart is missing and blue
  // gives blue_circle.
  EXPECT_EQ(families.Kin("blue_heart", "BLUE"), (std::set<std::string>{"blue_circle"}));
  EXPECT_EQ(families.Kin("blue_heart", "BLUEBERRY"), (std::set<std::string>{"blue_circle"}));  // a compound
  EXPECT_EQ(families.Kin("blue_heart", "HEARTS"), (std::set<std::string>{"red_heart"}));
  EXPECT_TRUE(families.Kin("rocket", "LOVE").empty());
  // A category holds for its word and plurals however spelled, for a compound only where it
  // takes several different tiles.
  const auto boxes = FamilyTable::Parse("boxes = package toolbox ; only BOX ; category\n", "f.txt",
                                        [](const std::string& t) { return t; }, diags);
  EXPECT_TRUE(diags.empty());
  // The tile count decides for compounds: LUNCHBOX in one tile does not hold, in two it does. BOX,
  // BOXES and BOXS hold with one. BOOK does not hold even with two, as BOX is not in it.
  const struct {
    const char* word;
    std::size_t tiles;
    bool holds;
  } words[] = {{"BOX", 1, true},     {"BOXES", 1, true},   {"BOXS", 1, true},     {"BOXER", 1, false},
               {"BOXER", 2, true},   {"LUNCHBOX", 1, false}, {"LUNCHBOX", 2, true}, {"BOXESFUL", 1, false},
               {"SOAPBOX", 3, true}, {"BOOK", 2, false}};
  // package has one relative in the family, toolbox, so a result that is not empty means the
  // family holds.
  for (const auto& w : words)
    EXPECT_EQ(!boxes.Kin("package", w.word, w.tiles).empty(), w.holds) << w.word << " in " << w.tiles;
  // The key is in capitals and without punctuation, inside the word too, as the comma in 10,000
  // shows. '&' is the exception: dropped, it would leave an empty key.
  EXPECT_EQ(WordKey("Hearts,"), "HEARTS");
  EXPECT_EQ(WordKey("&"), "AND");
  EXPECT_EQ(WordKey("10,000"), "10000");
}

TEST(Pool, FirstAnswerThenOptionsUpTo24) {
  std::vector<std::string> first(5, "a");
  std::vector<std::string> options;
  for (int i = 0; i < 30; ++i) options.push_back("o" + std::to_string(i));
  const auto pool = BuildPool(first, options);
  // 5 + 30 tiles are cut to 24, so 19 options fit: pool[5] is o0 and pool[23] is o18. The cut
  // falls on the end of the options, never on the first answer here.
  ASSERT_EQ(pool.size(), 24u);
  EXPECT_EQ(pool[4], "a");
  EXPECT_EQ(pool[5], "o0");
  EXPECT_EQ(pool[23], "o18");
  // A short pool is not filled up to 24.
  EXPECT_EQ(BuildPool({"x"}, {"y"}).size(), 2u);
  // A first answer of 24 tiles leaves no room, so y is dropped.
  EXPECT_EQ(BuildPool(std::vector<std::string>(24, "x"), {"y"}).size(), 24u);
}

TEST(QuestionKey, TrimsAndFoldsCase) {
  // The blank between the words stays; only those at the ends go.
  EXPECT_EQ(QuestionKey("  Star Wars \t"), "star wars");
  EXPECT_EQ(QuestionKey("STAR WARS"), QuestionKey("star wars"));
  // Case folding has to reach beyond ASCII, or the two spellings would pass for different
  // questions.
  EXPECT_EQ(QuestionKey("CAFÉ"), QuestionKey("café"));
  EXPECT_EQ(QuestionKey(" "), "");
}

TEST(StageNumber, FromFileNames) {
  EXPECT_EQ(StageNumberFromPath("content/levels/stage03.txt"), 3);
  EXPECT_EQ(StageNumberFromPath("stage14.txt"), 14);
  // Stages run from 1 to 14 and 0 means "not a stage file". A single digit or anything after .txt
  // gives 0 as well.
  EXPECT_EQ(StageNumberFromPath("stage15.txt"), 0);
  EXPECT_EQ(StageNumberFromPath("stage00.txt"), 0);
  EXPECT_EQ(StageNumberFromPath("stage3.txt"), 0);
  EXPECT_EQ(StageNumberFromPath("/x/stage03.txt.bak"), 0);
  EXPECT_EQ(LevelFileNumber(1, 1), 1);
  EXPECT_EQ(LevelFileNumber(2, 1), 101);
  // Both numbers count from 1, with 100 levels to a stage: (14 - 1) * 100 + 100 = 1400.
  EXPECT_EQ(LevelFileNumber(14, 100), 1400);
}

TEST(LevelLinter, CleanLevelHasNoFindings) {
  // The function passed in tells which picture names are known: here each one but "nope".
  LevelLinter lint([](const std::string& n) { return n != "nope"; });
  // The second answer takes x twice and the options offer it twice, so it can be built. The
  // emojisString values are empty or do not fit the tiles, and neither counts as a finding.
  lint.CheckText("Level1.json", R"({"question": "A B", "options": ["x", "x"],
    "answer": [{"blocks": [{"emojis": [{"emojiName": "a"}], "emojisString": ""},
                           {"emojis": [{"emojiName": "b"}], "emojisString": ""}]},
               {"blocks": [{"emojis": [{"emojiName": "x"}], "emojisString": "anything"},
                           {"emojis": [{"emojiName": "x"}], "emojisString": ""}]}]})");
  EXPECT_TRUE(lint.findings().empty()) << lint.findings()[0].Format();
}

TEST(LevelLinter, FindingFormat) {
  EXPECT_EQ((LintFinding{"Level17.json", "answer[1].blocks[0].emojis[2].emojiName", "unknown picture 'cat_fase'"}).Format(),
            "Level17.json: answer[1].blocks[0].emojis[2].emojiName: unknown picture 'cat_fase'");
  // A finding about the whole file has no path, and its colon goes with it.
  EXPECT_EQ((LintFinding{"Level3.json", "", "missing"}).Format(), "Level3.json: missing");
}
