// The merge of the backend's records into the local progress and the coin
// decision at sign-in, as tables of cases.
#include <gtest/gtest.h>

#include "services/BackendRules.h"

using namespace BackendRules;

namespace {

// Counters start at 1, the lowest value ParseLevels accepts.
Levels Ones() {
  Levels l;
  l.fill(1);
  return l;
}

// The empty braces set the flags to false before the first is turned on.
Stages FirstOnly() {
  Stages s{};
  s[0] = true;
  return s;
}

TEST(BackendRecords, JsonIsCompactWithOneMember) {
  Levels l = Ones();
  l[0] = 12;
  EXPECT_EQ(LevelsJson(l), R"({"levels":[12,1,1,1,1,1,1,1,1,1,1,1,1,1]})");
  Stages s = FirstOnly();
  s[1] = true;
  EXPECT_EQ(StagesJson(s),
            R"({"stages":[true,true,false,false,false,false,false,false,false,false,false,false,false,false]})");
  // What is written reads back.
  EXPECT_EQ(ParseLevels(LevelsJson(l))->size(), 14u);
  // Index 1 was switched on above, so a parser that fell back to the starting flags would fail
  // here.
  EXPECT_EQ((*ParseStages(StagesJson(s)))[1], true);
}

TEST(BackendRecords, OnlyTheExactShapesAreTrusted) {
  struct Case {
    const char* json;
    bool ok;
  } levels[] = {
      {R"({"levels":[40,3,1]})", true},
      {R"({"levels":[]})", true},
      {R"({"levels":[101]})", true},
      {R"({"levels":[0]})", false},
      {R"({"levels":[102]})", false},
      {R"({"levels":[-5]})", false},
      {R"({"levels":[1.5]})", false},
      {R"({"levels":["3"]})", false},
      {R"({"levels":[3],"x":1})", false},
      {R"({"level":[3]})", false},
      {R"([3])", false},
      {R"({"levels":[3)", false},
      {"", false},
  };
  // The range is 1 to 101 with both ends included, and one bad number refuses the whole record. An
  // array shorter than the 14 local counters, even an empty one, is still accepted.
  for (const Case& c : levels) EXPECT_EQ(ParseLevels(c.json).has_value(), c.ok) << c.json;
  // One number plus 64 more makes 65, refused for the length alone since a 1 is in range.
  std::string tooLong = R"({"levels":[1)";
  for (int i = 0; i < 64; ++i) tooLong += ",1";
  EXPECT_FALSE(ParseLevels(tooLong + "]}"));

  Case stages[] = {
      {R"({"stages":[true,false]})", true},
      {R"({"stages":[1,0]})", false},
      {R"({"stages":"true"})", false},
      {R"({"stages":[true],"levels":[1]})", false},
  };
  for (const Case& c : stages) EXPECT_EQ(ParseStages(c.json).has_value(), c.ok) << c.json;

  struct Legacy {
    const char* text;
    std::optional<int> value;
  } legacy[] = {{"30", 30}, {"1", 1}, {"101", 101}, {"0", {}}, {"102", {}}, {"-3", {}},
                {" 30", {}}, {"30a", {}}, {"", {}}, {"3.0", {}}, {"99999999999", {}}};
  // The legacy record is bare text, and the whole of it must be a number from 1 to 101: a leading
  // space or trailing letter refuses it. 99999999999 does not fit an int and must give no value
  // instead of a wrapped one.
  for (const Legacy& c : legacy) EXPECT_EQ(ParseLegacyLevel(c.text), c.value) << c.text;
}

TEST(BackendMerge, RemoteWinsOnlyWhereItIsAhead) {
  Levels local = Ones();
  local[0] = 35;
  local[1] = 5;
  // The result tells whether a counter rose. Here 40 beats 35, while 3 is behind 5 and 1 equals 1,
  // so index 0 alone changes.
  EXPECT_TRUE(MergeLevels(local, {40, 3, 1}));
  EXPECT_EQ(local[0], 40);
  EXPECT_EQ(local[1], 5) << "a local counter is never lowered";
  // Equal counts as not ahead: 40 meets 40 and 3 is below 5, so the result is false.
  EXPECT_FALSE(MergeLevels(local, {40, 3})) << "nothing ahead, nothing changed";
  // Arrays of another length merge over the indices both have.
  std::vector<int> longer(20, 50);
  // Twenty values meet 14 counters: index 13 is the last to take its 50, and the other six must
  // not be written past the end.
  MergeLevels(local, longer);
  EXPECT_EQ(local[13], 50);

  Stages s = FirstOnly();
  s[1] = true;
  // The remote false at index 1 does not lock the local stage again; the true at index 2 is new,
  // which makes the result true.
  EXPECT_TRUE(MergeStages(s, {true, false, true}));
  EXPECT_TRUE(s[0] && s[1] && s[2]) << "the union; an unlocked stage stays unlocked";
  EXPECT_FALSE(s[3]);
}

TEST(BackendMerge, TheAnswerDecidesTheCallsInItsOrder) {
  using C = Call;
  // An answer without records asks for the levels to be sent, but one holding just an unknown key
  // asks for nothing: it is the empty answer that counts, not the absence of levels.
  struct Case {
    const char* name;
    Records records;
    std::vector<Call> calls;
    int firstLevel;  // local first-stage counter after (it starts at 20)
    bool stage2;     // local stage 2 flag after (it starts false)
  } cases[] = {
      {"no records: only the levels go up", {}, {C::SetUserData}, 20, false},
      {"legacy ahead", {{"Level", "30"}}, {C::SaveData, C::RemoveUserData}, 30, false},
      {"legacy behind is still removed", {{"Level", "10"}}, {C::RemoveUserData}, 20, false},
      {"a broken legacy value is ignored", {{"Level", "x30"}}, {}, 20, false},
      {"levels", {{"Levels", R"({"levels":[25,1]})"}}, {C::SetUserData, C::SaveData}, 25, false},
      {"stages", {{"Stages", R"({"stages":[true,false,true]})"}}, {C::SetStageData, C::SaveData}, 20, true},
      {"unknown keys are skipped", {{"Other", "1"}}, {}, 20, false},
      {"a corrupt record is skipped", {{"Levels", R"({"levels":[5000]})"}}, {}, 20, false},
      {"all three, in the answer's order",
       {{"Stages", R"({"stages":[false,false,true]})"}, {"Level", "30"}, {"Levels", R"({"levels":[28]})"}},
       {C::SetStageData, C::SaveData, C::SaveData, C::RemoveUserData, C::SetUserData, C::SaveData},
       30,
       true},
  };
  for (const Case& c : cases) {
    // The merge changes both arrays in place, so they are rebuilt for each case.
    Levels levels = Ones();
    levels[0] = 20;
    Stages stages = FirstOnly();
    // In the last case the stages record gives SetStageData and SaveData. The legacy 30 then beats
    // 20, giving SaveData and RemoveUserData. The levels record's 28 is now behind 30, so the
    // counter stays, yet SetUserData and SaveData still follow. Comparing whole vectors checks
    // order and repeats too.
    EXPECT_EQ(MergeUserData(c.records, levels, stages), c.calls) << c.name;
    EXPECT_EQ(levels[0], c.firstLevel) << c.name;
    EXPECT_EQ(stages[2], c.stage2) << c.name;
    EXPECT_TRUE(stages[0]) << c.name;
  }
}

TEST(BackendCoins, TheLargerBalanceWinsAtSignIn) {
  struct Case {
    int remote, local;
    bool takeRemote;
    int balance;
  } cases[] = {
      {50, 30, true, 50},   // the backend's 50 is taken, nothing is sent
      {30, 50, false, 50},  // the backend is asked to reach 50
      {40, 40, false, 40},  // equal: settled with a difference of 0
      {0, 0, false, 0},
  };
  for (const Case& c : cases) {
    // The remote balance is taken only when strictly larger, so 40 against 40 leaves takeRemote
    // false. localBalance is the larger of the two in all four cases.
    CoinSync s = SyncCoins(c.remote, c.local);
    EXPECT_EQ(s.takeRemote, c.takeRemote) << c.remote << "/" << c.local;
    EXPECT_EQ(s.localBalance, c.balance) << c.remote << "/" << c.local;
  }
}

}  // namespace
