// The waiting coin operations survive a restart through the settings store,
// refuse to grow without bound, and a damaged stored list cannot crash the game.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <set>

#include "engine/SettingsStore.h"
#include "services/BackendPendingOps.h"

namespace fs = std::filesystem;

namespace {

struct PendingOps : ::testing::Test {
  fs::path dir = fs::temp_directory_path() /
                 ("quibbly-pending-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
  // Clears what an earlier run with the same process id may have left, since stored settings would
  // change what a test loads.
  void SetUp() override { fs::remove_all(dir); }
  void TearDown() override { fs::remove_all(dir); }
  fs::path file() const { return dir / "settings.db"; }

  // Draws a new id on each call, so operations with equal reasons and amounts can still be told
  // apart.
  static PendingCoinOp Op(bool spend, const char* reason, int amount) {
    PendingCoinOp op;
    op.opId = BackendPendingOps::NewOpId();
    op.spend = spend;
    op.reason = reason;
    op.amount = amount;
    return op;
  }
};

TEST_F(PendingOps, SurviveARestartInOrder) {
  std::vector<std::string> ids;
  {
    qe::SettingsStore store(file());
    BackendPendingOps ops;
    for (auto op : {Op(false, "level", 5), Op(true, "hint", 10), Op(false, "wheel", 20)}) {
      ids.push_back(op.opId);
      ASSERT_TRUE(ops.Add(op));
    }
    ops.Save(store);  // commits: no further Save() of the store is needed
  }
  // The first store and list went out of scope above, so what is loaded here can only come from
  // the settings file.
  qe::SettingsStore store(file());
  BackendPendingOps ops;
  ops.Load(store);
  ASSERT_EQ(ops.size(), 3u);
  // Spending counts as negative, so the sum is 15 and not 35.
  EXPECT_EQ(ops.Sum(), 5 - 10 + 20);
  EXPECT_EQ(ops.Front()->opId, ids[0]);
  EXPECT_EQ(ops.Front()->reason, "level");
  // Removal goes by id, and the next oldest operation moves to the front.
  ops.Remove(ids[0]);
  EXPECT_EQ(ops.Front()->opId, ids[1]);
  EXPECT_TRUE(ops.Front()->spend);
  ops.Remove(ids[1]);
  ops.Remove(ids[2]);
  ops.Save(store);
  EXPECT_FALSE(store.HasKey(BackendPendingOps::kKey)) << "an empty list leaves no key";
}

TEST_F(PendingOps, TheListIsBounded) {
  BackendPendingOps ops;
  for (size_t i = 0; i < BackendPendingOps::kMax; ++i) ASSERT_TRUE(ops.Add(Op(false, "level", 1)));
  // A full list refuses the new operation and reports it; the size below shows that no older one
  // was pushed out to make room.
  EXPECT_FALSE(ops.Add(Op(false, "level", 1)));
  EXPECT_EQ(ops.size(), BackendPendingOps::kMax);
}

TEST_F(PendingOps, DamagedStoredListsAreDroppedOrFiltered) {
  struct Case {
    const char* stored;
    size_t kept;
  } cases[] = {
      {"not json", 0},
      {R"({"opId":"a"})", 0},
      {R"([{"opId":"a","op":"add","reason":"level","amount":5},
          {"opId":"b","op":"steal","reason":"level","amount":5},
          {"opId":"c","op":"add","reason":"level","amount":-5},
          {"opId":"d","op":"add","reason":"level","amount":"5"},
          {"opId":"","op":"add","reason":"level","amount":5},
          7,
          {"opId":"e","op":"subtract","reason":"hint","amount":10,"context":[1]}])",
       2},
  };
  // Text that is not JSON, or an object where an array belongs, leaves nothing. In the array, bad
  // elements are dropped one by one: an unknown op, a negative amount, an amount given as text, an
  // empty id and a bare number. That leaves "a" and "e", whose context of the wrong kind does not
  // cost it its place.
  for (const Case& c : cases) {
    qe::SettingsStore store(file());
    store.SetString(BackendPendingOps::kKey, c.stored);
    BackendPendingOps ops;
    ops.Load(store);
    EXPECT_EQ(ops.size(), c.kept) << c.stored;
  }
}

TEST_F(PendingOps, IdsAreDistinctUuids) {
  // The fixed 4 and the [89ab] are the version and variant marks of a random UUID. Upper-case
  // digits do not match.
  std::regex uuid("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  std::set<std::string> seen;
  for (int i = 0; i < 1000; ++i) {
    std::string id = BackendPendingOps::NewOpId();
    ASSERT_TRUE(std::regex_match(id, uuid)) << id;
    seen.insert(id);
  }
  // The set keeps one copy of equal ids, so a single repeat would leave fewer than 1000.
  EXPECT_EQ(seen.size(), 1000u);
}

}  // namespace
