// The match recorder on both storage engines, in process: a match counts once
// per account however often it is handed over, and the counters follow the
// rules the game services judge by (streak of wins with 5 or more solved).
#include <gtest/gtest.h>

#include "online/TempDir.h"
#include "online/TestDatabase.h"
#include "roomsnet/MatchRecorder.h"
#include "server/DbPool.h"
#include "server/GameServices.h"
#include "server/GameServicesCatalog.h"
#include "server/MatchStats.h"
#include "server/Migrations.h"

namespace {

struct MatchRecorderTest : ::testing::TestWithParam<std::string> {
  std::unique_ptr<qtest::TestDatabase> database;
  qtest::TempDir dir{"quibbly-recorder"};
  std::unique_ptr<qs::DbConnection> db;

  void SetUp() override {
    if (!qtest::TestDatabase::available(GetParam())) GTEST_SKIP() << GetParam() << " is not installed";
    database = std::make_unique<qtest::TestDatabase>(GetParam());
    const std::string url = database->url().empty() ? "sqlite:" + dir.file("q.db") : database->url();
    db = qs::DbPool::open(url);
    qs::Migrations::apply(*db);
    for (int i = 1; i <= 3; ++i)
      db->query("insert into account (created_at, display_name) values (0, $1)", {"P" + std::to_string(i)});
  }

  // A match of `id` in which each (account, solved, winner) took part.
  rooms::MatchResult Match(const std::string& id, std::vector<std::tuple<int64_t, int, bool>> players) {
    rooms::MatchResult r;
    r.match = id;
    r.room = "r-1";
    r.levels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    int actor = 0;
    for (auto [account, solved, winner] : players) {
      rooms::MatchPlayer p;
      p.actor = ++actor;
      p.account = account;
      p.solved = solved;
      p.winner = winner;
      r.players.push_back(p);
    }
    return r;
  }
  qs::MatchCounters Of(int64_t account) { return qs::MatchStats::of(*db, account); }
};

INSTANTIATE_TEST_SUITE_P(Engines, MatchRecorderTest, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });

TEST_P(MatchRecorderTest, AMatchCountsOncePerAccount) {
  const auto m = Match("m-1", {{1, 6, true}, {2, 3, false}, {0, 9, false}});
  EXPECT_TRUE(qs::MatchRecorder::record(*db, m, 1000));
  EXPECT_FALSE(qs::MatchRecorder::record(*db, m, 2000)) << "a retried job records nothing";
  EXPECT_EQ(Of(1).played, 1);
  EXPECT_EQ(Of(1).won, 1);
  EXPECT_EQ(Of(2).played, 1);
  EXPECT_EQ(Of(2).won, 0);
  EXPECT_EQ(db->query("select count(*) from match_player").front().i64(0), 2) << "no line for a player without an account";
  // The same account on two devices of one match counts once.
  EXPECT_TRUE(qs::MatchRecorder::record(*db, Match("m-2", {{3, 7, true}, {3, 7, true}}), 3000));
  EXPECT_EQ(Of(3).played, 1);
  EXPECT_EQ(Of(3).won, 1);
  qs::GameServices& gs = qs::GameServices::shared();
  EXPECT_EQ(gs.boards().score(*db, qs::GameServicesCatalog::kWinsBoard, 1), 1);
  EXPECT_FALSE(gs.boards().score(*db, qs::GameServicesCatalog::kWinsBoard, 2).has_value());
  EXPECT_EQ(gs.achievements(*db, 1)[5], (nlohmann::json{{"id", "achievement_multiplayer_win1"}, {"completed", true}}));
}

TEST_P(MatchRecorderTest, TheStreakCountsWinsWithFiveSolvedInARow) {
  struct Step {
    int solved;
    bool won;
    int64_t streak, best;
  };
  const std::vector<Step> steps = {{5, true, 1, 1}, {9, true, 2, 2}, {4, true, 0, 2}, {6, true, 1, 2},
                                   {7, true, 2, 2}, {8, true, 3, 3}, {8, false, 0, 3}, {5, true, 1, 3}};
  int n = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE("match " + std::to_string(n));
    ++n;  // the match id and its time both from this step's number
    ASSERT_TRUE(qs::MatchRecorder::record(*db, Match("s-" + std::to_string(n), {{1, s.solved, s.won}}), n * 1000));
    EXPECT_EQ(Of(1).streak, s.streak);
    EXPECT_EQ(Of(1).bestStreak, s.best);
  }
  EXPECT_EQ(Of(1).played, 8);
  EXPECT_EQ(Of(1).won, 7);
  EXPECT_TRUE(qs::GameServices::shared().achievements(*db, 1)[9]["completed"].get<bool>()) << "three in a row";
}

}  // namespace
