// Reading level files: the mapping of every key, and the files play cannot use.
#include <algorithm>
#include <nlohmann/json.hpp>

#include "progress_fixture.h"

namespace {

using LevelDataTest = ProgressTest;

// Writes level files into the test's resource folder and checks what LevelData::Load makes of
// them. Three small builders assemble a valid level as JSON, and each test either loads it as it
// is or spoils one part first. A successful load fills the caller's LevelData; a refused one
// returns false, leaves that object alone and puts the path and the reason into the error text.
// Emojis without a picture are only logged, and the level still loads.
nlohmann::json Emojis(std::initializer_list<const char*> names) {
  auto list = nlohmann::json::array();
  for (const char* n : names) list.push_back({{"emojiName", n}});
  return list;
}

nlohmann::json BlockOf(std::initializer_list<const char*> names) {
  return {{"emojis", Emojis(names)}, {"emojisString", ""}};
}

// The first answer has 1 + 2 = 3 emojis in two blocks, the second 1 + 1 = 2. The tests for refused
// files depend on these sizes. Each call builds a new value, so a test may change its copy freely.
nlohmann::json LevelJson() {
  return {{"question", "SEA HORSE"},
          {"options", {"cat", "ship"}},
          {"answer",
           {{{"blocks", {BlockOf({"water_wave"}), BlockOf({"horse", "horse"})}}},
            {{"blocks", {BlockOf({"ocean"}), BlockOf({"horse"})}}}}}};
}

TEST_F(LevelDataTest, LoadsEveryField) {
  WriteResource("Levels/Level12.json", LevelJson().dump());
  LevelData level;
  std::string error;
  ASSERT_TRUE(LevelData::Load(12, level, error)) << error;
  EXPECT_EQ(level.question, "SEA HORSE");
  EXPECT_EQ(level.options, (std::vector<std::string>{"cat", "ship"}));
  ASSERT_EQ(level.answer.size(), 2u);
  ASSERT_EQ(level.answer[0].blocks.size(), 2u);
  EXPECT_EQ(level.answer[0].blocks[0].emojis[0].emojiName, "water_wave");
  // The same emoji twice in one block is a valid word.
  ASSERT_EQ(level.answer[0].blocks[1].emojis.size(), 2u);
  EXPECT_EQ(level.answer[0].blocks[1].emojis[1].emojiName, "horse");
  // Counts across all blocks of the answer, 1 + 2, with the repeated horse counted twice.
  EXPECT_EQ(LevelData::EmojiCount(level.answer[0]), 3);
}

TEST_F(LevelDataTest, AuthorsTextIsNotRead) {
  auto json = LevelJson();
  // The text no longer agrees with the block's emojis, and the level must load all the same.
  json["answer"][0]["blocks"][0]["emojisString"] = "\xF0\x9F\x8C\x8A anything";
  WriteResource("Levels/Level3.json", json.dump());
  LevelData level;
  std::string error;
  EXPECT_TRUE(LevelData::Load(3, level, error)) << error;
}

TEST_F(LevelDataTest, RefusesWhatPlayCannotUse) {
  // Swaps the blocks of the first answer only; the second stays valid, so the reason reported must
  // come from the first.
  auto firstBlocks = [](nlohmann::json blocks) {
    auto j = LevelJson();
    j["answer"][0]["blocks"] = std::move(blocks);
    return j.dump();
  };
  // Each reason is a fragment the error must contain, and answers are numbered from zero, so
  // "answer 1" is the second. The nine-slot row has 5 + 4 emojis, one more than the eight slots.
  // In the last row the second answer grows to 1 + 1 + 2 = 4, more than the 3 of the first.
  struct Case {
    const char* what;
    std::string text;
    const char* reason;
  } cases[] = {
      {"not JSON", "{\"question\": ", "not valid JSON"},
      {"no question", [] { auto j = LevelJson(); j.erase("question"); return j.dump(); }(), "question"},
      {"no emoji name", [] { auto j = LevelJson(); j["answer"][0]["blocks"][0]["emojis"][0].erase("emojiName"); return j.dump(); }(), "emojiName"},
      {"options not strings", [] { auto j = LevelJson(); j["options"] = {1, 2}; return j.dump(); }(), "expected record"},
      {"no answer", [] { auto j = LevelJson(); j["answer"] = nlohmann::json::array(); return j.dump(); }(), "has no answer"},
      {"answer without blocks", [] { auto j = LevelJson(); j["answer"][1]["blocks"] = nlohmann::json::array(); return j.dump(); }(), "answer 1 has no blocks"},
      {"first answer without emojis", firstBlocks({BlockOf({})}), "no emojis"},
      {"nine slots", firstBlocks({BlockOf({"a", "b", "c", "d", "e"}), BlockOf({"f", "g", "h", "i"})}), "9 emojis"},
      {"later answer longer", [] { auto j = LevelJson(); j["answer"][1]["blocks"].push_back(BlockOf({"x", "y"})); return j.dump(); }(), "answer 1 has 4 emojis"},
  };
  int number = 100;
  for (const Case& c : cases) {
    // Every case gets its own file, from Level101 up, so none can read the text of another.
    ++number;
    WriteResource("Levels/Level" + std::to_string(number) + ".json", c.text);
    LevelData level;
    // A marker that must survive the failed load, which shows that nothing is copied out before
    // the whole file is accepted.
    level.question = "untouched";
    std::string error;
    EXPECT_FALSE(LevelData::Load(number, level, error)) << c.what;
    EXPECT_NE(error.find("Levels/Level" + std::to_string(number)), std::string::npos) << c.what << ": " << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    EXPECT_EQ(level.question, "untouched") << c.what;
  }
}

TEST_F(LevelDataTest, MissingFileNamesThePath) {
  LevelData level;
  std::string error;
  EXPECT_FALSE(LevelData::Load(1401, level, error));
  EXPECT_NE(error.find("Levels/Level1401"), std::string::npos) << error;
}

TEST(LevelDataPath, NumbersWithoutLeadingZeros) {
  EXPECT_EQ(LevelData::Path(1), "Levels/Level1");
  EXPECT_EQ(LevelData::Path(101), "Levels/Level101");
  EXPECT_EQ(LevelData::Path(1400), "Levels/Level1400");
}

TEST_F(LevelDataTest, AnEmojiWithoutAPictureIsLoggedOncePerName) {
  // Empty files are enough here, since a picture only has to exist to keep its emoji out of the
  // log.
  for (const char* name : {"cat", "ship", "horse", "ocean", "water_wave"})
    WriteResource(std::string("EmojisNew/") + name + ".png", "");
  nlohmann::json level = LevelJson();
  level["options"].push_back("no_such_emoji_a");
  level["answer"][1]["blocks"][0]["emojis"].push_back({{"emojiName", "no_such_emoji_b"}});
  WriteResource("Levels/Level5.json", level.dump());
  WriteResource("Levels/Level6.json", level.dump());
  LevelData out;
  std::string error;
  // The same two unknown names turn up in three loads of two files. The message is given once per
  // name, so it carries Level5, the file loaded first.
  ASSERT_TRUE(LevelData::Load(5, out, error)) << error;
  ASSERT_TRUE(LevelData::Load(6, out, error)) << error;
  ASSERT_TRUE(LevelData::Load(5, out, error)) << error;
  auto count = [&](const std::string& fragment) {
    return std::count_if(log_.begin(), log_.end(),
                         [&](const std::string& l) { return l.find(fragment) != std::string::npos; });
  };
  EXPECT_EQ(count("\"no_such_emoji_a\""), 1);
  EXPECT_EQ(count("Levels/Level5: no picture for the emoji \"no_such_emoji_b\"; its tile shows blank"), 1);
  EXPECT_EQ(count("\"horse\""), 0);
}

TEST_F(LevelDataTest, NumbersPastAnyRangeAreRefusedWithTheFileNamed) {
  nlohmann::json level = LevelJson();
  // Edited as text because a JSON number value cannot hold 1e999, which is beyond the range of a
  // double. Position 1 is just after the opening brace, so the new key comes first in the object.
  std::string text = level.dump();
  text.insert(1, R"("weight": 1e999, )");
  WriteResource("Levels/Level7.json", text);
  LevelData out;
  std::string error;
  EXPECT_FALSE(LevelData::Load(7, out, error));
  EXPECT_NE(error.find("Levels/Level7"), std::string::npos) << error;
  // The JSON library reports this as a range error, not a syntax error, so Load must handle both
  // kinds and still name the file. The level is refused although play has no use for the key.
  EXPECT_NE(error.find("number overflow"), std::string::npos) << error;
}

}  // namespace
