// What a rank question and a rate check cost with and without Redis, in the
// server's own code and without HTTP: the rank of a score by SQL count on the
// (board, score) index against the Redis sorted set, for boards of several
// sizes (scores 0..1400, as the solo board has, so many players share one),
// a listing page's 25 ranks at once, filling the set from the records, and
// the per-account rate check in this process against the shared bucket in
// Redis. Then the same over HTTP, as a player sees it: a server without Redis
// and one with it on one database, asked for a rank, a listing page and a
// route that only checks the rate limit. Redis (a Unix socket) and PostgreSQL
// are throwaway processes; fsync is off (nothing here writes while timing).
//
//   online_rank_cost [--engine sqlite|postgresql] [--sizes 1000,100000,1000000] [--queries 2000]
//                    [--http-records 100000] [--requests 300]
#include "cluster/RedisRankIndex.h"
#include "cluster/RedisRateLimiter.h"
#include "online/BackendSeed.h"
#include "online/PostgresProcess.h"
#include "online/RedisProcess.h"
#include "online/ServerProcess.h"
#include "online/TempDir.h"
#include "server/DbPool.h"
#include "server/DbTransaction.h"
#include "server/Migrations.h"
#include "server/RateLimiter.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <iostream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr const char* kBoard = "leaderboard_solo_levels";

struct Options {
  std::string engine = "sqlite";
  std::vector<int> sizes = {1000, 100000, 1000000};
  int queries = 2000;
  int httpRecords = 100000;  // 0: no HTTP part
  int requests = 300;
};

Options parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i], v = argv[i + 1];
    if (a == "--engine") {
      o.engine = v;
    } else if (a == "--queries") {
      o.queries = std::stoi(v);
    } else if (a == "--http-records") {
      o.httpRecords = std::stoi(v);
    } else if (a == "--requests") {
      o.requests = std::stoi(v);
    } else if (a == "--sizes") {
      o.sizes.clear();
      std::stringstream list(v);
      for (std::string item; std::getline(list, item, ',');) o.sizes.push_back(std::stoi(item));
    } else {
      throw std::invalid_argument("unknown option " + a);
    }
  }
  return o;
}

// Microseconds per call: p50, p99, mean.
struct Figures {
  double p50 = 0, p99 = 0, mean = 0;
};

Figures time(int calls, const std::function<void()>& call) {
  std::vector<double> us;
  us.reserve(calls);
  for (int i = 0; i < calls; ++i) {
    const auto start = Clock::now();
    call();
    us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  std::sort(us.begin(), us.end());
  double sum = 0;
  for (double u : us) sum += u;
  return {us[us.size() / 2], us[std::min(us.size() - 1, us.size() * 99 / 100)], sum / double(us.size())};
}

void print(const std::string& what, const Figures& f) {
  std::printf("  %-44s p50 %9.1f us  p99 %9.1f us  mean %9.1f us\n", what.c_str(), f.p50, f.p99, f.mean);
}

// Accounts 1..n, so that listings find a name for every record.
void seedAccounts(qs::DbConnection& db, int n) {
  qs::DbTransaction tx(db, true);
  for (int first = 1; first <= n; first += 500) {
    std::string sql = "insert into account (id, created_at, display_name) values ";
    for (int id = first; id < first + 500 && id <= n; ++id)
      sql += (id == first ? "(" : ", (") + std::to_string(id) + ", 0, 'P" + std::to_string(id) + "')";
    db.query(sql);
  }
  tx.commit();
  if (db.dialect() == qs::DbDialect::Postgres)
    db.query("select setval(pg_get_serial_sequence('account', 'id'), $1)", {int64_t{n}});
}

void seedBoard(qs::DbConnection& db, int records, std::mt19937& random) {
  db.query("delete from leaderboard_record");
  std::uniform_int_distribution<int> score(0, 1400);
  qs::DbTransaction tx(db, true);
  for (int first = 1; first <= records; first += 500) {
    std::string sql = "insert into leaderboard_record (board_id, account_id, score, updated_at) values ";
    for (int id = first; id < first + 500 && id <= records; ++id)
      sql += (id == first ? "('" : ", ('") + std::string(kBoard) + "', " + std::to_string(id) + ", " +
             std::to_string(score(random)) + ", " + std::to_string(id) + ")";
    db.query(sql);
  }
  tx.commit();
  if (db.dialect() == qs::DbDialect::Postgres) db.query("analyze leaderboard_record");
}

void ranks(qs::DbConnection& db, const std::shared_ptr<cluster::RedisPool>& redis, int records, int queries,
           std::mt19937& random) {
  std::printf("board of %d records\n", records);
  seedBoard(db, records, random);
  qs::SqlRankIndex sql;
  cluster::RedisRankIndex index(redis, nullptr);
  redis->run({"DEL", std::string("qs:lb:") + kBoard});
  const auto fillStart = Clock::now();
  if (!index.fill(db, kBoard)) throw std::runtime_error("the fill did not run");
  std::printf("  fill from the records: %.1f ms\n",
              std::chrono::duration<double, std::milli>(Clock::now() - fillStart).count());

  std::uniform_int_distribution<int> score(0, 1400);
  int mismatches = 0;
  for (int i = 0; i < 200; ++i) {
    const int s = score(random);
    mismatches += sql.rankOf(db, kBoard, s) != index.rankOf(db, kBoard, s);
  }
  if (mismatches) std::printf("  MISMATCHES between SQL and Redis ranks: %d of 200\n", mismatches);
  const int sqlQueries = records >= 1000000 ? std::max(50, queries / 20) : queries;
  print("rank of a score, SQL", time(sqlQueries, [&] { sql.rankOf(db, kBoard, score(random)); }));
  print("rank of a score, Redis", time(queries, [&] { index.rankOf(db, kBoard, score(random)); }));
  std::vector<int64_t> page(25);
  auto fillPage = [&] {
    for (auto& s : page) s = score(random);
  };
  print("25 ranks (a listing page), SQL", time(std::max(20, sqlQueries / 10), [&] {
          fillPage();
          sql.ranksOf(db, kBoard, page);
        }));
  print("25 ranks (a listing page), Redis", time(queries, [&] {
          fillPage();
          index.ranksOf(db, kBoard, page);
        }));
  print("records on the board, SQL", time(std::max(20, sqlQueries / 10), [&] { sql.size(db, kBoard); }));
  print("records on the board, Redis", time(queries, [&] { index.size(db, kBoard); }));
}

void rates(const std::shared_ptr<cluster::RedisPool>& redis, int queries, std::mt19937& random) {
  std::printf("per-account rate check (10000 accounts, never refused)\n");
  std::uniform_int_distribution<int64_t> account(1, 10000);
  qs::RateLimiter here(1e9, 1e9);
  print("in this process", time(queries * 10, [&] { here.allow(account(random)); }));
  qs::RateLimiter shared(1e9, 1e9);
  shared.share(std::make_unique<cluster::RedisRateLimiter>(redis, 1e9, 1e9));
  print("shared through Redis", time(queries * 5, [&] { shared.allow(account(random)); }));
}

// A player's questions over HTTP to a server without Redis and one with it,
// on a board of `records` (both servers on the one database).
void overHttp(const std::string& url, qs::DbConnection& db, qtest::RedisProcess& redis, int records, int requests,
              std::mt19937& random) {
  std::printf("over HTTP, board of %d records (a connection per request)\n", records);
  seedBoard(db, records, random);
  redis.cli({"del", std::string("qs:lb:") + kBoard});
  qtest::ServerProcess::Options options;
  options.db = url;
  options.config = R"({"backend":{"rateLimit":{"perSecond":1000000,"burst":1000000}}})";
  qtest::ServerProcess plain(options);
  options.args = {"--redis", redis.url()};
  qtest::ServerProcess shared(options);
  const qtest::Player me = qtest::BackendSeed(plain.http()).socialPlayer("42", "Ann");
  shared.http().post(std::string("/gs/v1/leaderboards/") + kBoard, {{"score", 700}}, me.session);
  for (int i = 0; i < 500 && redis.cli({"zscore", std::string("qs:lb:") + kBoard, "*"}) != "-inf"; ++i) {
    shared.http().get(std::string("/gs/v1/leaderboards/") + kBoard + "/me", me.session);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  struct Question {
    const char* name;
    std::string target;
  };
  const std::vector<Question> questions = {
      {"GET .../me (one rank)", std::string("/gs/v1/leaderboards/") + kBoard + "/me"},
      {"GET ...?view=around&limit=25", std::string("/gs/v1/leaderboards/") + kBoard + "?view=around&limit=25"},
      {"GET /v1/inventory (the rate check only)", "/v1/inventory"},
  };
  for (const Question& q : questions) {
    for (auto* server : {&plain, &shared}) {
      const int n = server == &plain && q.target.find("around") != std::string::npos ? std::max(20, requests / 10)
                                                                                      : requests;
      print(std::string(q.name) + (server == &plain ? ", SQL" : ", Redis"),
            time(n, [&] { server->http().get(q.target, me.session); }));
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const Options o = parse(argc, argv);
    qtest::TempDir dir("quibbly-rank-cost");
    std::unique_ptr<qtest::PostgresProcess> pg;
    std::string url = "sqlite:" + dir.file("q.db");
    if (o.engine == "postgresql") {
      pg = std::make_unique<qtest::PostgresProcess>();
      url = pg->createDatabase("quibbly");
    }
    qtest::RedisProcess redisServer;
    auto redis = std::make_shared<cluster::RedisPool>(redisServer.url(), std::chrono::milliseconds(250),
                                                      std::chrono::seconds(1));
    auto db = qs::DbPool::open(url);
    qs::Migrations::apply(*db);
    std::mt19937 random(16);
    std::printf("engine %s, %d queries per figure\n", o.engine.c_str(), o.queries);
    int most = o.httpRecords;
    for (int records : o.sizes) most = std::max(most, records);
    seedAccounts(*db, most);
    for (int records : o.sizes) ranks(*db, redis, records, o.queries, random);
    rates(redis, o.queries, random);
    if (o.httpRecords > 0) overHttp(url, *db, redisServer, o.httpRecords, o.requests, random);
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "online_rank_cost: " << e.what() << "\n";
    return 1;
  }
}
