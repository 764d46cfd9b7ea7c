#pragma once
// What the whole-game tests against a real server share: a server on the
// storage engine the test runs for, and waiting for the server's side of
// something the game did.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "online/PostgresProcess.h"
#include "online/ServerProcess.h"

// True once `holds` does, polling every 50 ms; false after `seconds`.
inline bool Eventually(const std::function<bool()>& holds, double seconds = 10) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(long(seconds * 1000));
  while (!holds()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

// A quibbly-server on SQLite or on a PostgreSQL of its own, per test.
struct OnlineServerTest : ::testing::TestWithParam<std::string> {
  std::unique_ptr<qtest::PostgresProcess> pg;
  std::unique_ptr<qtest::ServerProcess> server;

  void SetUp() override {
    qtest::ServerProcess::Options o;
    if (GetParam() == "postgresql") {
      if (!qtest::PostgresProcess::installed()) GTEST_SKIP() << "PostgreSQL is not installed";
      pg = std::make_unique<qtest::PostgresProcess>();
      o.db = pg->createDatabase("quibbly");
    }
    server = std::make_unique<qtest::ServerProcess>(o);
  }
};
