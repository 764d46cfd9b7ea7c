// The codec refuses anything that is not a message of the room protocol before a
// room sees it, and checks the level list of a match start.
#include <gtest/gtest.h>

#include "rooms/Protocol.h"

namespace {

using nlohmann::json;

// The functions under test turn a text frame into a typed message or a reason for refusing it,
// check the level list of a match start, and shorten names for display. They look only at the form
// of the data. Whether a well-formed message is allowed depends on the room's state and is decided
// later.
TEST(RoomProtocol, ParsesTheMessagesDevicesSend) {
  rooms::ClientMessage m;
  std::string why;
  ASSERT_TRUE(rooms::ParseClientMessage(
      R"({"t":"state","view":1001,"d":{"level":0.2,"myimage":"ING$3","playerName":"Ann","myRank":2}})", m, why))
      << why;
  EXPECT_EQ(m.type, rooms::ClientMessage::Type::State);
  EXPECT_EQ(m.view, 1001);
  EXPECT_EQ(m.state.myRank, 2);
  EXPECT_FLOAT_EQ(m.state.level, 0.2f);
  // fields is a bit set of the state fields that were present, so a partial write can be told from
  // one that sets everything.
  EXPECT_EQ(m.fields, unsigned(rooms::kAllFields));

  // Ranks is parsed and flagged instead of being refused as an unknown field, which lets the room
  // answer with its own error.
  ASSERT_TRUE(rooms::ParseClientMessage(R"({"t":"state","view":1001,"d":{"Ranks":0}})", m, why));
  EXPECT_TRUE(m.writesRanks);

  ASSERT_TRUE(rooms::ParseClientMessage(R"({"t":"createRoom","req":8,"maxPlayers":4,"playerTtlMs":60000})", m, why));
  EXPECT_EQ(m.req, 8);
  EXPECT_EQ(m.playerTtlMs, 60000);

  // Over-long names are cut at a character boundary ("é" is two bytes).
  std::string name(31, 'a');
  // The é takes bytes 32 and 33, so a cut after 32 bytes would leave half a character. It is
  // dropped whole and 31 letters remain.
  name += "\xC3\xA9xyz";
  ASSERT_TRUE(rooms::ParseClientMessage(json{{"t", "hello"}, {"v", 1}, {"name", name}}.dump(), m, why));
  EXPECT_EQ(m.name, std::string(31, 'a'));
}

TEST(RoomProtocol, RefusesMalformedMessages) {
  struct Case {
    const char* what;
    std::string text;
  };
  // 1e76 fits a double but not a float, whose largest value is about 3.4e38. The oversized text is
  // valid JSON with a known type, so only its length can get it refused.
  const std::vector<Case> cases = {
      {"not JSON", "{\"t\":\"hello\""},
      {"not an object", "[1,2]"},
      {"no type", R"({"v":1})"},
      {"unknown type", R"({"t":"teleport"})"},
      {"type not a string", R"({"t":5})"},
      {"req not an integer", R"({"t":"joinRandom","req":"7"})"},
      {"state without d", R"({"t":"state","view":1001})"},
      {"unknown state field", R"({"t":"state","view":1001,"d":{"coins":99}})"},
      {"level not a number", R"({"t":"state","view":1001,"d":{"level":"max"}})"},
      {"level past a float's range", R"({"t":"state","view":1001,"d":{"level":1e76}})"},
      {"myRank a fraction", R"({"t":"state","view":1001,"d":{"myRank":2.5}})"},
      {"setOpen without open", R"({"t":"setOpen"})"},
      {"args not an array", R"({"t":"rpc","method":"RemoveLoading","args":{"a":1}})"},
      {"oversized", R"({"t":"hello","name":")" + std::string(5000, 'x') + "\"}"},
  };
  for (const auto& c : cases) {
    rooms::ClientMessage m;
    std::string why;
    EXPECT_FALSE(rooms::ParseClientMessage(c.text, m, why)) << c.what;
    // The reason must be filled in on every refusal, not just the false result.
    EXPECT_FALSE(why.empty()) << c.what;
  }
}

TEST(RoomProtocol, LevelListsOfTenDistinctNumbersInRange) {
  struct Case {
    const char* what;
    json list;
    bool ok;
  };
  const std::vector<Case> cases = {
      {"ten distinct", {1, 2, 3, 4, 5, 6, 7, 8, 9, 1000}, true},
      {"nine", {1, 2, 3, 4, 5, 6, 7, 8, 9}, false},
      {"eleven", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, false},
      {"repeated", {1, 2, 3, 4, 5, 6, 7, 8, 9, 9}, false},
      {"zero", {0, 2, 3, 4, 5, 6, 7, 8, 9, 10}, false},
      {"1001", {1001, 2, 3, 4, 5, 6, 7, 8, 9, 10}, false},
      {"a fraction", {1.5, 2, 3, 4, 5, 6, 7, 8, 9, 10}, false},
      {"a string", {"1", 2, 3, 4, 5, 6, 7, 8, 9, 10}, false},
  };
  for (const auto& c : cases) {
    std::vector<int> levels;
    std::string why;
    // The list is wrapped in an outer array, as it arrives in the arguments of the call. Valid
    // levels are whole numbers from 1 to 1000, and 1.5 or "1" is refused, not converted.
    EXPECT_EQ(rooms::MatchLevels(json::array({c.list}), levels, why), c.ok) << c.what << ": " << why;
  }
  std::vector<int> levels;
  std::string why;
  // Ten good numbers without the outer array fail, because the first argument is then a number and
  // not a list.
  EXPECT_FALSE(rooms::MatchLevels(json::array({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), levels, why)) << "not nested";
}

TEST(RoomProtocol, ShortNamesAsThePlayerBarsShowThem) {
  // Names of up to seven characters stay whole. In longer ones the first word is used, and if that
  // is itself over seven characters, its first six and three dots: "Alexandra" becomes
  // "Alexan...". "Émilie" is six characters but seven bytes, so counting bytes would cut it one
  // letter short.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Ann", "Ann"},
      {"Ann Lee", "Ann Lee"},           // 7 characters, space included
      {"Ann Leeds", "Ann"},             // longer: the first word
      {"Alexandra Smith", "Alexan..."}, // a first word over 7 characters
      {"Bartholomew", "Bartho..."},     // no space: one long word
      {"Zoë Zoë Zoë", "Zoë"},           // characters, not bytes
      {"Émilienne", "Émilie..."},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(rooms::ShortName(in), want) << in;
}

}  // namespace
