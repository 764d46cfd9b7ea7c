// What a hostile or broken server may send the game: the room messages,
// backend, game-services and social answers that once threw (a member of the
// wrong kind), read past a missing member, overflowed or went into a header
// unchecked are read as absent or refused.
#include <gtest/gtest.h>

#include "services/BackendAnswers.h"
#include "services/GameServicesAnswers.h"
#include "services/RoomServerMessage.h"
#include "services/SocialAnswers.h"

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

nlohmann::json J(const char* text) { return nlohmann::json::parse(text); }

TEST(ServerAnswers, GameServicesMembersOfTheWrongKindOrRangeAreNotBelieved) {
  using namespace GameServicesAnswers;
  // "moved" of another kind once threw out of the sign-in's answer.
  ASSERT_TRUE(ReadSignIn(J(R"({"playerId":"42","moved":"all"})")));
  EXPECT_EQ(ReadSignIn(J(R"({"playerId":"42","moved":"all"})"))->moved, 0);
  EXPECT_EQ(ReadSignIn(J(R"({"playerId":42})"))->playerId, "42");
  EXPECT_FALSE(ReadSignIn(J(R"({"playerId":""})")));
  EXPECT_FALSE(ReadSignIn(J(R"([{"playerId":"42"}])")));
  // A record without its rank was read past its end; ranks and scores must fit the game's counters.
  struct {
    const char* body;
    bool read;
  } scores[] = {
      {R"({"score":20,"rank":3})", true},       {R"({"score":20})", false},
      {R"({"rank":3})", false},                 {R"({"score":20,"rank":3000000000})", false},
      {R"({"score":-1,"rank":3})", false},      {R"({"score":18446744073709551615,"rank":3})", false},
      {R"({"score":20.5,"rank":3})", false},    {R"([20,3])", false},
  };
  for (const auto& c : scores) EXPECT_EQ(ReadScore(J(c.body)).has_value(), c.read) << c.body;
  // A progress answer's "completed" of another kind once threw.
  EXPECT_FALSE(ReadCompleted(J(R"({"completed":1})")));
  EXPECT_TRUE(ReadCompleted(J(R"({"completed":true})")));
  auto all = ReadAchievements(J(R"({"achievements":[{"id":"a","completed":true},7,{"id":3,"completed":true},{"id":"b"}]})"));
  ASSERT_TRUE(all);
  ASSERT_EQ(all->size(), 1u);
  EXPECT_EQ((*all)[0].id, "a");
}

TEST(ServerAnswers, ABoardPageKeepsOnlyRowsTheScreenCanShow) {
  using namespace GameServicesAnswers;
  // Rows that are not objects or have a rank of another kind made the screen throw.
  const auto page = ReadBoardPage(J(R"({"entries":[1,{"rank":"1","score":5},{"rank":2,"score":9,"name":7,"avatar":5000,
      "me":"yes","socialId":"../x"},{"rank":3,"score":8,"socialId":"1002"}],"me":{"score":9},"total":"many"})"), 10);
  ASSERT_TRUE(page);
  const nlohmann::json& rows = (*page)["entries"];
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], J(R"({"rank":2,"score":9,"name":"","avatar":-1,"me":false,"playerId":""})"));
  EXPECT_EQ(rows[1]["socialId"], "1002");
  EXPECT_TRUE((*page)["me"].is_null());
  EXPECT_EQ((*page)["total"], 0);
  // No more rows than were asked for.
  EXPECT_EQ((*ReadBoardPage(J(R"({"entries":[{"rank":1,"score":1},{"rank":2,"score":1}]})"), 1))["entries"].size(), 1u);
  EXPECT_FALSE(ReadBoardPage(J(R"({"entries":{}})"), 10));
}

TEST(ServerAnswers, SocialAnswersAreCheckedBeforeUse) {
  using namespace SocialAnswers;
  // The token becomes a header; a user id of another kind once threw.
  EXPECT_FALSE(ReadToken(J(R"({"access_token":"abc\r\nX-Evil: 1"})")));
  EXPECT_FALSE(ReadToken(J(R"({"access_token":""})")));
  const auto token = ReadToken(J(R"({"access_token":"abc-_","user_id":7,"granted_scopes":["public_profile",3]})"));
  ASSERT_TRUE(token);
  EXPECT_EQ(token->userId, "");
  EXPECT_EQ(token->permissions, std::vector<std::string>{"public_profile"});
  // An error code or message of another kind once threw out of every call's answer.
  EXPECT_FALSE(TokenRefused(401, J(R"({"error":{"code":7}})")));
  EXPECT_TRUE(TokenRefused(401, J(R"({"error":{"code":"invalid_social_token"}})")));
  EXPECT_EQ(Describe(500, "", J(R"({"error":{"message":["x"]}})")), "error 500");
  EXPECT_EQ(Describe(403, "", J(R"({"error":{"message":"no"}})")), "no");
  // A profile name of another kind once threw.
  ASSERT_TRUE(ReadProfile(J(R"({"id":"1001","name":{"first":"Ann"}})")));
  EXPECT_EQ(ReadProfile(J(R"({"id":"1001","name":{"first":"Ann"}})"))->name, "");
  EXPECT_FALSE(ReadProfile(J(R"({"id":1001})")));
  // Friends: a first name of another kind made the invite window throw; pictures are web addresses only.
  const auto friends = ReadFriends(J(R"({"data":[{"id":"1","first_name":5,"picture":{"data":{"url":"file:///etc/passwd"}}},
      {"id":2},{"id":"3","picture":{"data":{"url":"http://127.0.0.1:1/p.png"}}}]})"), 100);
  ASSERT_TRUE(friends);
  ASSERT_EQ(friends->size(), 2u);
  EXPECT_EQ((*friends)[0], J(R"({"id":"1","first_name":""})"));
  EXPECT_EQ((*friends)[1]["picture"]["data"]["url"], "http://127.0.0.1:1/p.png");
  EXPECT_EQ(ReadFriends(J(R"({"data":[{"id":"1"},{"id":"2"}]})"), 1)->size(), 1u);
}

TEST(ServerAnswers, TheLoginsReturnGivesACodeOnlyWithItsStateAndInAUsableForm) {
  using Kind = SocialAnswers::LoginRedirect::Kind;
  struct {
    const char* target;
    Kind kind;
    const char* text;
  } cases[] = {
      {"/quibbly/login?code=abc-_1&state=S1", Kind::Code, "abc-_1"},
      {"/quibbly/login?code=abc&state=S2", Kind::Mismatch, ""},
      {"/quibbly/login?code=abc", Kind::Mismatch, ""},
      {"/quibbly/login?error=access_denied&state=S1", Kind::Denied, ""},
      {"/quibbly/login?error=server%0Aerror%FF&state=S1", Kind::Failed, "server?error?"},
      {"/quibbly/login?state=S1", Kind::NoCode, ""},
      // A code that is not UTF-8 made the exchange's JSON throw out of the game.
      {"/quibbly/login?code=%FF&state=S1", Kind::NoCode, ""},
      {"/quibbly/login?code=a%22b&state=S1", Kind::NoCode, ""},
      {"/favicon.ico", Kind::Other, ""},
      {"/quibbly/loginx?code=abc&state=S1", Kind::Other, ""},
  };
  for (const auto& c : cases) {
    const auto r = SocialAnswers::ReadRedirect(c.target, "/quibbly/login", "S1");
    EXPECT_EQ(r.kind, c.kind) << c.target;
    EXPECT_EQ(r.text, c.text) << c.target;
  }
}

}  // namespace
