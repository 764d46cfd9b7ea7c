// The server as a process: it starts on a free port, answers, and stops on
// SIGTERM with status 0.
#include "online/BackendSeed.h"
#include "online/PostgresProcess.h"
#include "online/ServerProcess.h"

#include <gtest/gtest.h>

namespace {

TEST(ServerProcess, StartsAnswersAndStopsCleanlyOnSigterm) {
  qtest::ServerProcess server;
  ASSERT_GT(server.port(), 0);
  const auto health = server.http().get("/healthz");
  EXPECT_EQ(health.status, 200);
  EXPECT_EQ(health.json()["status"], "ok");

  const qtest::Player guest = qtest::BackendSeed(server.http()).devicePlayer("device-0001");
  EXPECT_FALSE(guest.session.empty());

  double seconds = 0;
  EXPECT_EQ(server.stop(&seconds), 0) << server.log();
  EXPECT_LT(seconds, 2.0);
}

TEST(ServerProcess, RestartKeepsTheDatabase) {
  qtest::ServerProcess server;
  qtest::BackendSeed seed(server.http());
  const qtest::Player first = seed.devicePlayer("device-restart");
  server.stop();
  server.start();
  const qtest::Player again = qtest::BackendSeed(server.http()).devicePlayer("device-restart");
  EXPECT_EQ(again.playerId, first.playerId);
}

}  // namespace

namespace {

TEST(PostgresProcess, ServesTheServerOverItsUnixSocketOnly) {
  if (!qtest::PostgresProcess::installed()) GTEST_SKIP() << "PostgreSQL is not installed";
  qtest::PostgresProcess pg;
  qtest::ServerProcess::Options options;
  options.db = pg.createDatabase("quibbly");
  qtest::ServerProcess server(options);
  const qtest::Player guest = qtest::BackendSeed(server.http()).devicePlayer("device-pg-01");
  EXPECT_FALSE(guest.playerId.empty());
  EXPECT_EQ(server.stop(), 0) << server.log();
}

}  // namespace
