// Several servers on one database and one Redis: leaderboard ranks from the
// Redis sets give the same answers as the SQL ranks (through writes on either
// server, Redis restarted empty, Redis hung), and the per-account rate limit
// is counted once for all servers, in each process again while Redis is away.
#include "online/BackendSeed.h"
#include "online/RedisProcess.h"
#include "online/ServerProcess.h"
#include "online/TestDatabase.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace {

using nlohmann::json;

constexpr const char* kSolo = "leaderboard_solo_levels";
constexpr const char* kWins = "leaderboard_multiplayer_wins";

bool until(const std::function<bool()>& done, double seconds = 10) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(int(seconds * 1000));
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// A value of the server's /metrics (-1 when it is not there).
double metric(const qtest::ServerProcess& server, const std::string& name) {
  const std::string body = server.http().get("/metrics").body;
  const size_t at = body.find("\n" + name + " ");
  return at == std::string::npos ? -1 : std::stod(body.substr(at + name.size() + 2));
}

std::string board(const char* id) { return std::string("/gs/v1/leaderboards/") + id; }

// Three servers on one database: `plain` ranks by SQL, `shared[0..1]` through one Redis.
class RanksThroughRedis : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    if (!qtest::TestDatabase::available(GetParam())) GTEST_SKIP() << GetParam() << " is not installed";
    if (!qtest::RedisProcess::installed()) GTEST_SKIP() << "Redis is not installed";
    database_ = std::make_unique<qtest::TestDatabase>(GetParam());
    const std::string db = database_->url().empty() ? "sqlite:" + dir_.file("q.db") : database_->url();
    redis_ = std::make_unique<qtest::RedisProcess>();
    plain_ = start(db, {});
    for (auto& s : shared_) s = start(db, {"--redis", redis_->url()});
  }

  std::unique_ptr<qtest::ServerProcess> start(const std::string& db, std::vector<std::string> args) {
    qtest::ServerProcess::Options options;
    options.db = db;
    options.args = std::move(args);
    options.config = R"({"backend":{"rateLimit":{"perSecond":100000,"burst":100000}}})";
    return std::make_unique<qtest::ServerProcess>(options);
  }

  qtest::HttpResult report(const qtest::ServerProcess& on, const qtest::Player& p, const char* id, int64_t score) {
    return on.http().post(board(id), {{"score", score}}, p.session);
  }

  // Every board question the game asks, as each player: the answers of one server.
  json answers(const qtest::ServerProcess& server) {
    json out = json::array();
    for (const qtest::Player* p : asking_)
      for (const char* id : {kSolo, kWins})
        for (const std::string& query : {std::string("/me"), std::string("?view=top&limit=5"),
                                         std::string("?view=top&limit=100"), std::string("?view=around&limit=5"),
                                         std::string("?view=around&limit=8"), std::string("?view=friends")}) {
          const auto r = server.http().get(board(id) + query, p->session);
          out.push_back({{"who", p->playerId}, {"query", std::string(id) + query}, {"status", r.status},
                         {"body", r.status == 200 ? r.json() : json(r.errorCode())}});
        }
    return out;
  }

  // The Redis servers answer as the SQL one does (and not with errors).
  void expectSameAnswers(const std::string& when) {
    SCOPED_TRACE(when);
    const json expected = answers(*plain_);
    for (const json& a : expected) ASSERT_TRUE(a["status"] == 200 || a["status"] == 404) << a.dump();
    for (auto& s : shared_) EXPECT_EQ(answers(*s), expected);
  }

  bool filled(const char* id) { return redis_->cli({"zscore", std::string("qs:lb:") + id, "*"}) == "-inf"; }
  void waitFilled() {
    ASSERT_TRUE(until([&] {
      answers(*shared_[0]);  // asking starts a fill where a set is missing
      return filled(kSolo) && filled(kWins);
    })) << shared_[0]->log();
  }
  double fromRedis(int i) { return metric(*shared_[i], "quibbly_rank_answers_redis_total"); }
  double fromSql(int i) { return metric(*shared_[i], "quibbly_rank_answers_sql_total"); }

  qtest::TempDir dir_{"quibbly-redis-ranks"};
  std::unique_ptr<qtest::TestDatabase> database_;
  std::unique_ptr<qtest::RedisProcess> redis_;
  std::unique_ptr<qtest::ServerProcess> plain_;
  std::unique_ptr<qtest::ServerProcess> shared_[2];
  std::vector<const qtest::Player*> asking_;
};
INSTANTIATE_TEST_SUITE_P(Engines, RanksThroughRedis, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });

TEST_P(RanksThroughRedis, AnswerAsTheSqlRanksThroughWritesOnEitherServerAndRedisLostOrHung) {
  qtest::BackendSeed seed(shared_[0]->http());
  // 30 players in threes of equal scores, ten on the wins board.
  json solo = json::array(), wins = json::array();
  for (int i = 0; i < 30; ++i) solo.push_back({{"name", "S" + std::to_string(i)}, {"score", 100 - (i / 3) * 5}});
  for (int i = 0; i < 10; ++i) wins.push_back({{"name", "W" + std::to_string(i)}, {"score", 20 - (i / 2) * 3}});
  ASSERT_EQ(shared_[0]->http().post("/admin/gs/players", {{"board", kSolo}, {"players", solo}}).status, 200);
  ASSERT_EQ(shared_[1]->http().post("/admin/gs/players", {{"board", kWins}, {"players", wins}}).status, 200);
  const auto ann = seed.socialPlayer("42", "Ann"), bob = seed.socialPlayer("43", "Bob");
  const auto cy = seed.socialPlayer("44", "Cy"), newcomer = seed.devicePlayer("device-newcomer1");
  const auto guest = seed.devicePlayer("device-guest-001");
  for (const char* friendId : {"43", "44"})
    ASSERT_EQ(shared_[0]->http().post("/admin/social/friends", {{"a", "42"}, {"b", friendId}, {"accepted", true}}).status,
              200);
  ASSERT_EQ(report(*shared_[0], ann, kSolo, 90).status, 200);  // ties with S3..S5
  ASSERT_EQ(report(*shared_[1], bob, kSolo, 55).status, 200);
  asking_ = {&ann, &bob, &cy, &newcomer, &guest};

  // Before the sets are filled the answers come from SQL; then from Redis.
  expectSameAnswers("first questions (they start the fills)");
  waitFilled();
  EXPECT_EQ(redis_->cli({"zcard", std::string("qs:lb:") + kSolo}), "33");  // 32 records and the marker
  const double sqlBefore = fromSql(1), redisBefore = fromRedis(1);
  expectSameAnswers("sets filled");
  EXPECT_EQ(fromSql(1), sqlBefore);
  EXPECT_GT(fromRedis(1), redisBefore);

  // Writes on either server reach the set the other one reads (no answer
  // falls back to SQL): a higher
  // score, a lower one (kept at the best), a new record, the operator
  // lowering one, and a guest's records joining Cy's account.
  const double sql0 = fromSql(0), sql1 = fromSql(1);
  ASSERT_EQ(report(*shared_[1], ann, kSolo, 97).status, 200);
  ASSERT_EQ(report(*shared_[0], bob, kSolo, 12).status, 200);
  ASSERT_EQ(report(*shared_[0], cy, kSolo, 75).status, 200);
  ASSERT_EQ(shared_[1]->http().post("/admin/gs/record", {{"playerId", bob.playerId}, {"board", kSolo}, {"score", 40}}).status,
            200);
  ASSERT_EQ(report(*shared_[1], guest, kSolo, 98).status, 200);
  ASSERT_EQ(shared_[1]->http().post("/admin/gs/record", {{"playerId", guest.playerId}, {"board", kWins}, {"score", 14}}).status,
            200);
  ASSERT_EQ(shared_[0]->http().post("/gs/v1/signin", {{"deviceSession", guest.session}}, cy.session).json()["moved"], 2);
  EXPECT_EQ(redis_->cli({"zscore", std::string("qs:lb:") + kSolo, ann.playerId}), "97");
  EXPECT_EQ(redis_->cli({"zscore", std::string("qs:lb:") + kSolo, guest.playerId}), "");
  expectSameAnswers("after writes on both servers");
  EXPECT_EQ(fromSql(0), sql0);
  EXPECT_EQ(fromSql(1), sql1);

  // Redis stops: SQL answers; a write meanwhile is in the set filled once Redis is back empty.
  redis_->stop();
  expectSameAnswers("redis stopped");
  ASSERT_EQ(report(*shared_[1], bob, kWins, 3).status, 200);  // capped at the 0 wins counted
  ASSERT_EQ(shared_[0]->http().post("/admin/gs/record", {{"playerId", newcomer.playerId}, {"board", kSolo}, {"score", 70}}).status,
            200);
  redis_->start();
  expectSameAnswers("redis back empty");
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));  // past the pause after the failure
  waitFilled();
  expectSameAnswers("sets filled again");

  // Redis hangs: a write that could not reach it leaves the set behind the
  // database, so that server drops the set at its next contact and it is filled again.
  redis_->pause();
  EXPECT_EQ(shared_[0]->http().get(board(kSolo) + "/me", ann.session).json(),  // waits out the timeout
            plain_->http().get(board(kSolo) + "/me", ann.session).json());
  ASSERT_EQ(report(*shared_[0], bob, kSolo, 99).status, 200);
  expectSameAnswers("redis hung");
  redis_->resume();
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  shared_[0]->http().get(board(kSolo) + "/me", ann.session);
  waitFilled();
  EXPECT_EQ(redis_->cli({"zscore", std::string("qs:lb:") + kSolo, bob.playerId}), "99");
  const double redisAfter = fromRedis(1);
  expectSameAnswers("after the hang");
  EXPECT_GT(fromRedis(1), redisAfter);
}

// Two servers on one database and one Redis, with a burst of 6 and next to no refill.
class RateThroughRedis : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!qtest::RedisProcess::installed()) GTEST_SKIP() << "Redis is not installed";
    redis_ = std::make_unique<qtest::RedisProcess>();
    qtest::ServerProcess::Options options;
    options.db = "sqlite:" + dir_.file("q.db");
    options.args = {"--redis", redis_->url()};
    options.config = R"({"backend":{"rateLimit":{"perSecond":0.01,"burst":6}}})";
    for (auto& s : servers_) s = std::make_unique<qtest::ServerProcess>(options);
  }

  // Requests alternating between the two servers; how many were let through.
  int allowed(const qtest::Player& p, int requests) {
    int ok = 0;
    for (int i = 0; i < requests; ++i) {
      const auto r = servers_[i % 2]->http().get("/v1/inventory", p.session);
      EXPECT_TRUE(r.status == 200 || (r.status == 429 && r.errorCode() == "rate_limited")) << r.status << r.body;
      ok += r.status == 200;
    }
    return ok;
  }

  qtest::TempDir dir_{"quibbly-redis-rate"};
  std::unique_ptr<qtest::RedisProcess> redis_;
  std::unique_ptr<qtest::ServerProcess> servers_[2];
};

TEST_F(RateThroughRedis, AnAccountOnBothServersIsLimitedOnceAndPerServerWhileRedisIsAway) {
  qtest::BackendSeed seed(servers_[0]->http());
  const auto busy = seed.socialPlayer("42"), calm = seed.socialPlayer("43");
  EXPECT_EQ(allowed(busy, 16), 6);
  EXPECT_EQ(allowed(calm, 2), 2);  // another account has its own limit

  // Redis stops: each server counts on its own, and nobody is refused service for it.
  redis_->stop();
  const auto during = seed.socialPlayer("44");
  EXPECT_EQ(allowed(during, 16), 12);

  // Back (empty): one limit again.
  redis_->start();
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));  // past the pause after the failure
  const auto after = seed.socialPlayer("45");
  EXPECT_EQ(allowed(after, 16), 6);
}

}  // namespace
