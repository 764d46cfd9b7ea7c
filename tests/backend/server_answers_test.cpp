// What a hostile or broken server may send the game: the room messages and
// backend answers that once threw (a member of the wrong kind), overflowed or
// went into a header unchecked are read as absent or refused.
#include <gtest/gtest.h>

#include "services/BackendAnswers.h"
#include "services/RoomServerMessage.h"

namespace {

RoomServerMessage Decoded(const std::string& text) {
  RoomServerMessage m;
  std::string why;
  EXPECT_TRUE(RoomServerMessage::Decode(text, m, why)) << text << ": " << why;
  return m;
}

TEST(ServerAnswers, RoomMembersOfTheWrongKindReadAsAbsent) {
  EXPECT_FALSE(Decoded(R"({"t":"openChanged","open":1})").open);
  EXPECT_EQ(Decoded(R"({"t":"connected","you":{"player":12}})").account, 12);
  EXPECT_EQ(Decoded(R"({"t":"connected","you":{"player":"12"}})").account, 0);
  EXPECT_EQ(Decoded(R"({"t":"connected","you":[1]})").account, 0);
  EXPECT_FALSE(Decoded(R"({"t":"playerLeft","actor":2,"inactive":"yes"})").inactive);
  RoomServerMessage joined = Decoded(R"({"t":"joined","players":[5,{"actor":1,"active":"no"}],"views":"x","open":null})");
  ASSERT_EQ(joined.players.size(), 2u);
  EXPECT_TRUE(joined.players[1].active);
  EXPECT_TRUE(joined.views.empty());
  RoomServerMessage result = Decoded(R"({"t":"matchResult","you":{"won":1,"coins":-40},"ranking":{}})");
  EXPECT_FALSE(result.won);
  EXPECT_EQ(result.coins, 0);
  EXPECT_TRUE(result.ranking.is_array());
}

TEST(ServerAnswers, RoomNumbersOutOfRangeAreDropped) {
  RoomServerMessage patch =
      Decoded(R"({"t":"patch","views":{"1001":{"level":1e76,"myRank":99999999999},"x":{},"-3":{}},"ranks":1e3})");
  ASSERT_EQ(patch.changes.size(), 1u);
  EXPECT_FALSE(patch.changes[0].second.level);
  EXPECT_FALSE(patch.changes[0].second.myRank);
  EXPECT_FALSE(patch.ranks);
  RoomServerMessage spawned = Decoded(R"({"t":"spawned","view":1003,"state":{"playerName":")" + std::string(500, 'a') + R"("}})");
  EXPECT_EQ(spawned.views.at(0).state.playerName.size(), 64u);
  std::string why;
  RoomServerMessage m;
  EXPECT_FALSE(RoomServerMessage::Decode("[1]", m, why));
  EXPECT_FALSE(RoomServerMessage::Decode(R"({"t":7})", m, why));
}

TEST(ServerAnswers, BackendValuesAreCheckedBeforeUse) {
  using namespace BackendAnswers;
  // The session becomes a header: line breaks or spaces would smuggle in another.
  EXPECT_FALSE(ReadSignIn(Parse(R"({"session":"abc\r\nX-Evil: 1","playerId":"1"})")));
  EXPECT_FALSE(ReadSignIn(Parse(R"({"session":"","playerId":"1"})")));
  EXPECT_FALSE(ReadSignIn(Parse(R"({"session":"abc","playerId":{}})")));
  EXPECT_EQ(ReadSignIn(Parse(R"({"session":"abc-_","playerId":12})"))->playerId, "12");
  // Balances the game could not add its waiting coins to are not believed.
  EXPECT_FALSE(ReadBalance(Parse(R"({"balance":2147483647,"walletVersion":3})")));
  EXPECT_FALSE(ReadBalance(Parse(R"({"balance":-5,"walletVersion":3})")));
  EXPECT_FALSE(ReadBalance(Parse(R"({"balance":5,"walletVersion":18446744073709551615})")));
  ASSERT_TRUE(ReadBalance(Parse(R"({"balance":5,"walletVersion":3})")));
  EXPECT_EQ(ReadBalance(Parse(R"({"balance":5,"walletVersion":3})"))->balance, 5);
  EXPECT_FALSE(ReadInventory(Parse(R"({"virtualCurrency":[50]})")));
  ASSERT_TRUE(ReadInventory(Parse(R"({"virtualCurrency":{"CN":50}})")));
  EXPECT_EQ(ReadInventory(Parse(R"({"virtualCurrency":{"CN":50}})"))->walletVersion, 0);
  EXPECT_TRUE(ReadUserData(Parse(R"({"data":[1]})")).empty());
  EXPECT_EQ(Describe(409, "", Parse(R"({"error":{"code":7,"message":"no"}})")), "HTTP 409: no");
  EXPECT_TRUE(Parse("not json").is_null());
}

}  // namespace
