/*
 * Gives each test a new database and a server process running on it, and wraps the wallet and
 * ledger requests that the suites share. SetUp takes the engine's name from the test parameter,
 * creates the database, then starts the server with that database's address and the values of
 * config() and timeScale(). A suite changes its setup by overriding these virtual functions or
 * fsync(). http() and seed() ask the server anew on each call, so they keep working after a
 * restart.
 */
#pragma once
// A server on each storage engine, with helpers for the backend tests.
#include "online/BackendSeed.h"
#include "online/ServerProcess.h"
#include "online/TestDatabase.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

class BackendTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    // The skip returns from SetUp with both pointers still null, and googletest then leaves out
    // the test body.
    if (!qtest::TestDatabase::available(GetParam())) GTEST_SKIP() << GetParam() << " is not installed";
    database_ = std::make_unique<qtest::TestDatabase>(GetParam(), fsync());
    qtest::ServerProcess::Options options;
    options.db = database_->url();
    options.config = config();
    options.timeScale = timeScale();
    server_ = std::make_unique<qtest::ServerProcess>(options);
  }

  // Per-account rate limits are out of the way unless a test wants them.
  virtual std::string config() const { return R"({"backend":{"rateLimit":{"perSecond":100000,"burst":100000}}})"; }
  virtual bool fsync() const { return false; }
  virtual double timeScale() const { return 1.0; }

  qtest::TestHttp http() const { return server_->http(); }
  qtest::BackendSeed seed() const { return qtest::BackendSeed(server_->http()); }

  qtest::HttpResult add(const qtest::Player& p, const std::string& opId, int64_t amount, const std::string& reason) {
    return http().post("/v1/wallet/CN/add", {{"opId", opId}, {"amount", amount}, {"reason", reason}}, p.session);
  }
  qtest::HttpResult subtract(const qtest::Player& p, const std::string& opId, int64_t amount,
                             const std::string& reason) {
    return http().post("/v1/wallet/CN/subtract", {{"opId", opId}, {"amount", amount}, {"reason", reason}}, p.session);
  }
  qtest::HttpResult reconcile(const qtest::Player& p, const std::string& opId, int64_t localBalance) {
    return http().post("/v1/wallet/CN/reconcile", {{"opId", opId}, {"localBalance", localBalance}}, p.session);
  }
  int64_t balance(const qtest::Player& p) { return seed().ledger(p)["balance"].get<int64_t>(); }

  // Every ledger row's balanceAfter follows from the one before, and the rows
  // sum to the balance.
  void expectLedgerMatchesBalance(const qtest::Player& p) {
    // Rows must come oldest first: deltas +40 and -10 need balanceAfter 40 and 30, and a balance
    // of 30.
    const auto ledger = seed().ledger(p);
    int64_t sum = 0;
    for (const auto& row : ledger["ledger"]) {
      sum += row["delta"].get<int64_t>();
      EXPECT_EQ(row["balanceAfter"].get<int64_t>(), sum) << row.dump();
    }
    EXPECT_EQ(ledger["balance"].get<int64_t>(), sum);
  }

  void advanceClock(int64_t ms) { ASSERT_EQ(http().post("/admin/clock", {{"advanceMs", ms}}).status, 200); }

  // Declared before server_ and so destroyed after it: the server goes away before the database it
  // uses.
  std::unique_ptr<qtest::TestDatabase> database_;
  std::unique_ptr<qtest::ServerProcess> server_;
};

// The engine's name becomes the test's suffix, so it may hold only characters googletest allows
// there.
#define QUIBBLY_ON_EVERY_ENGINE(Suite) \
  INSTANTIATE_TEST_SUITE_P(Engines, Suite, ::testing::Values("sqlite", "postgresql"), \
                           [](const auto& info) { return info.param; })
