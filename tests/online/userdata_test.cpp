// User-data records: only well-formed records are stored, a write never lowers
// stored progress, and removal of the legacy record.
#include "BackendTest.h"

namespace {

using nlohmann::json;

class UserDataTest : public BackendTest {
 protected:
  qtest::HttpResult write(const qtest::Player& p, const json& body) { return http().post("/v1/userdata", body, p.session); }
  // Gives null when the answer has no data, which differs from the empty object of a player
  // without records.
  json read(const qtest::Player& p) { return http().get("/v1/userdata", p.session).json()["data"]; }
};
QUIBBLY_ON_EVERY_ENGINE(UserDataTest);

// A record's value is itself JSON text inside a string. dump() writes it without spaces, as in
// {"levels":[1,2]}, and the tests compare that exact text.
std::string levels(std::vector<int> v) { return json{{"levels", v}}.dump(); }
std::string stages(std::vector<bool> v) { return json{{"stages", v}}.dump(); }

TEST_P(UserDataTest, MalformedRecordsAreRefusedAndNothingIsStored) {
  const auto p = seed().socialPlayer("42");
  // The correct length is 14. Each of these lists breaks one rule: one entry too few, a level of
  // 102 where 101 is the highest, or a level of 0.
  std::vector<int> thirteen(13, 1), bigEntry(14, 1), zero(14, 1);
  bigEntry[3] = 102;
  zero[0] = 0;
  // The oversized value is a valid list behind 5000 spaces, so its size is the sole fault. The
  // last case pairs a valid Level with a bad Levels, and the whole request must be refused.
  const std::vector<std::pair<const char*, json>> cases = {
      {"13 levels", {{"data", {{"Levels", levels(thirteen)}}}}},
      {"level above 101", {{"data", {{"Levels", levels(bigEntry)}}}}},
      {"level 0", {{"data", {{"Levels", levels(zero)}}}}},
      {"levels as text", {{"data", {{"Levels", R"({"levels":["1","1","1","1","1","1","1","1","1","1","1","1","1","1"]})"}}}}},
      {"levels not JSON", {{"data", {{"Levels", "{levels:"}}}}},
      {"levels with another key", {{"data", {{"Levels", R"({"levels":[1,1,1,1,1,1,1,1,1,1,1,1,1,1],"x":1})"}}}}},
      {"stages as ints", {{"data", {{"Stages", R"({"stages":[1,0,0,0,0,0,0,0,0,0,0,0,0,0])"}}}}},
      {"legacy not a number", {{"data", {{"Level", "30abc"}}}}},
      {"legacy out of range", {{"data", {{"Level", "500"}}}}},
      {"value not a string", {{"data", {{"Level", 30}}}}},
      {"larger than 4 KB", {{"data", {{"Levels", std::string(5000, ' ') + levels(std::vector<int>(14, 1))}}}}},
      {"unknown key", {{"data", {{"Coins", "999"}}}}},
      {"unknown key removed", {{"remove", {"Coins"}}}},
      {"written and removed", {{"data", {{"Level", "3"}}}, {"remove", {"Level"}}}},
      {"a good record beside a bad one", {{"data", {{"Level", "3"}, {"Levels", levels(thirteen)}}}}},
  };
  for (const auto& [name, body] : cases) {
    SCOPED_TRACE(name);
    const auto r = write(p, body);
    EXPECT_EQ(r.status, 422) << r.body;
  }
  // All cases wrote to the same player, so one read shows that none of them left anything behind,
  // the valid half of the last one included.
  EXPECT_EQ(read(p), json::object());
}

TEST_P(UserDataTest, WritesKeepTheHigherCountersAndTheUnlockedStages) {
  const auto p = seed().socialPlayer("42");
  std::vector<int> remote(14, 1), local(14, 1);
  // Each write leads in one counter, so neither list may simply replace the other: 40 against 35
  // must stay 40, and 3 against 5 must become 5.
  remote[0] = 40, remote[1] = 3;
  local[0] = 35, local[1] = 5;
  std::vector<bool> remoteStages(14, false), localStages(14, false);
  remoteStages[0] = remoteStages[2] = true;
  localStages[0] = localStages[1] = true;
  ASSERT_EQ(write(p, {{"data", {{"Levels", levels(remote)}, {"Stages", stages(remoteStages)}}}}).status, 200);
  const auto second = write(p, {{"data", {{"Levels", levels(local)}, {"Stages", stages(localStages)}}}});
  ASSERT_EQ(second.status, 200) << second.body;
  // Two requests with two records each give version 2, so the number counts writes and not
  // records.
  EXPECT_EQ(second.json()["dataVersion"], 2);

  const json data = read(p);
  std::vector<int> merged(14, 1);
  merged[0] = 40, merged[1] = 5;
  std::vector<bool> union_(14, false);
  // Stages 0 and 2 joined with stages 0 and 1 give 0, 1 and 2; a stage once unlocked is not locked
  // again by a write that lacks it.
  union_[0] = union_[1] = union_[2] = true;
  EXPECT_EQ(data["Levels"]["value"], levels(merged));
  EXPECT_EQ(data["Stages"]["value"], stages(union_));
  EXPECT_EQ(data["Levels"]["version"], 2);
}

TEST_P(UserDataTest, LegacyRecordIsRemovedWhileLevelsAreWritten) {
  const auto p = seed().socialPlayer("42");
  seed().seedUserData(p, {{"Level", "30"}});
  EXPECT_EQ(read(p)["Level"]["value"], "30");
  std::vector<int> v(14, 1);
  v[0] = 30;
  // The new record and the removal travel in one request, so the progress of 30 is carried over in
  // the same step that drops the old form.
  ASSERT_EQ(write(p, {{"data", {{"Levels", levels(v)}}}, {"remove", {"Level"}}}).status, 200);
  const json data = read(p);
  EXPECT_FALSE(data.contains("Level"));
  EXPECT_EQ(data["Levels"]["value"], levels(v));
}

TEST_P(UserDataTest, AStoredRecordThatIsNoLongerValidIsReplacedByTheNextWrite) {
  const auto p = seed().socialPlayer("42");
  // This text parses as JSON, but its levels are a string and not a list, so there is nothing to
  // merge with and the new list must be stored unchanged.
  seed().seedUserData(p, {{"Levels", "{\"levels\":\"garbage\"}"}});
  std::vector<int> v(14, 2);
  ASSERT_EQ(write(p, {{"data", {{"Levels", levels(v)}}}}).status, 200);
  EXPECT_EQ(read(p)["Levels"]["value"], levels(v));
}

}  // namespace
