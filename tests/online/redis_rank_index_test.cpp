// The Redis rank index in process, on SQLite and a real Redis: a fill that
// reads the records page by page while scores rise, records appear and
// records go loses none of it, and only committed writes reach the set.
#include <gtest/gtest.h>

#include "cluster/RedisRankIndex.h"
#include "online/RedisProcess.h"
#include "online/TempDir.h"
#include "server/DbPool.h"
#include "server/DbTransaction.h"
#include "server/LeaderboardStore.h"
#include "server/Migrations.h"

#include <functional>
#include <memory>

namespace {

constexpr const char* kBoard = "leaderboard_solo_levels";

// The real connection, with `between` run once right after the first page of
// a fill was read (its rows in hand, not yet in Redis).
class BetweenPages : public qs::DbConnection {
 public:
  BetweenPages(qs::DbConnection& real, std::function<void()> between) : real_(real), between_(std::move(between)) {}
  qs::DbDialect dialect() const override { return real_.dialect(); }
  qs::DbRows query(std::string_view sql, const qs::DbParams& params) override {
    qs::DbRows rows = real_.query(sql, params);
    if (between_ && sql.find("select account_id, score from leaderboard_record") == 0) std::exchange(between_, {})();
    return rows;
  }
  void script(std::string_view sql) override { real_.script(sql); }
  void begin(bool write) override { real_.begin(write); }
  void commit() override { real_.commit(); }
  void rollback() override { real_.rollback(); }
  bool healthy() const override { return real_.healthy(); }

 private:
  qs::DbConnection& real_;
  std::function<void()> between_;
};

struct RedisRankIndexTest : ::testing::Test {
  qtest::TempDir dir{"quibbly-rank-index"};
  std::unique_ptr<qtest::RedisProcess> redis;
  std::unique_ptr<qs::DbConnection> db;
  cluster::RedisRankIndex* index = nullptr;
  std::unique_ptr<qs::LeaderboardStore> store;
  qs::SqlRankIndex sql;

  void SetUp() override {
    if (!qtest::RedisProcess::installed()) GTEST_SKIP() << "Redis is not installed";
    redis = std::make_unique<qtest::RedisProcess>();
    db = qs::DbPool::open("sqlite:" + dir.file("q.db"));
    qs::Migrations::apply(*db);
    auto pool = std::make_shared<cluster::RedisPool>(redis->url(), std::chrono::milliseconds(250),
                                                     std::chrono::seconds(1));
    auto owned = std::make_unique<cluster::RedisRankIndex>(pool, nullptr);
    index = owned.get();
    store = std::make_unique<qs::LeaderboardStore>(std::move(owned));
  }

  // Records 1..n straight into the table (the set is filled afterwards).
  void seed(int n) {
    qs::DbTransaction tx(*db, true);
    for (int id = 1; id <= n; ++id)
      db->query("insert into leaderboard_record (board_id, account_id, score, updated_at) values ($1, $2, $3, 0)",
                {kBoard, int64_t{id}, int64_t{id % 700}});
    tx.commit();
  }

  std::string inSet(int64_t account) {
    return redis->cli({"zscore", std::string("qs:lb:") + kBoard, std::to_string(account)});
  }

  // Every rank from the set equals the one SQL counts, and so does the size.
  void expectSameAsSql() {
    const uint64_t before = index->fromRedis();
    EXPECT_EQ(index->size(*db, kBoard), sql.size(*db, kBoard));
    for (int64_t score = 0; score <= 7000; score += 7)
      ASSERT_EQ(index->rankOf(*db, kBoard, score), sql.rankOf(*db, kBoard, score)) << "score " << score;
    EXPECT_GT(index->fromRedis(), before);  // the answers came from Redis
  }
};

TEST_F(RedisRankIndexTest, AFillLosesNothingWrittenWhileItReadsThePages) {
  seed(2 * cluster::RedisRankIndex::kPage + 500);
  BetweenPages fillDb(*db, [&] {
    store->submit(*db, kBoard, 5, 5000, 1);     // a rise in the page just read
    store->submit(*db, kBoard, 2400, 6000, 1);  // a rise in a page to come
    store->submit(*db, kBoard, 9999, 650, 1);   // a new record
    store->removeAll(*db, 10);                  // gone from the page just read
    store->removeAll(*db, 2200);                // gone from a page to come
  });
  ASSERT_TRUE(index->fill(fillDb, kBoard));
  EXPECT_EQ(inSet(5), "5000");
  EXPECT_EQ(inSet(2400), "6000");
  EXPECT_EQ(inSet(9999), "650");
  EXPECT_EQ(inSet(10), "");
  EXPECT_EQ(inSet(2200), "");
  expectSameAsSql();
  // A second fill finds the set there and does nothing.
  EXPECT_FALSE(index->fill(*db, kBoard));
}

TEST_F(RedisRankIndexTest, OnlyCommittedWritesReachTheSet) {
  seed(50);
  ASSERT_TRUE(index->fill(*db, kBoard));
  struct Case {
    const char* name;
    std::function<void()> write;
    bool commit;
    int64_t account;
    const char* expected;  // its score in the set afterwards
  };
  const std::vector<Case> cases = {
      {"a rise rolled back", [&] { store->submit(*db, kBoard, 7, 900, 1); }, false, 7, "7"},
      {"a rise committed", [&] { store->submit(*db, kBoard, 7, 900, 1); }, true, 7, "900"},
      {"a lower score keeps the best", [&] { store->submit(*db, kBoard, 7, 3, 1); }, true, 7, "900"},
      {"a removal rolled back", [&] { store->removeAll(*db, 8); }, false, 8, "8"},
      {"a removal committed", [&] { store->removeAll(*db, 8); }, true, 8, ""},
      {"the operator lowering one", [&] { store->set(*db, kBoard, 9, 2, 1); }, true, 9, "2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string before = inSet(c.account);
    {
      qs::DbTransaction tx(*db, true);
      c.write();
      EXPECT_EQ(inSet(c.account), before) << "nothing reaches the set before the commit";
      if (c.commit) tx.commit();
    }
    EXPECT_EQ(inSet(c.account), c.expected);
    expectSameAsSql();
  }
}

}  // namespace
