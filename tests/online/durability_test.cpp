// A server killed with SIGKILL keeps every operation it acknowledged, on each
// engine with its commits synced to disk.
#include "BackendTest.h"

#include <atomic>
#include <mutex>
#include <set>
#include <thread>

namespace {

class DurabilityTest : public BackendTest {
 protected:
  // Off in the base fixture; SetUp reads it when it creates the database.
  bool fsync() const override { return true; }
};
QUIBBLY_ON_EVERY_ENGINE(DurabilityTest);

TEST_P(DurabilityTest, AcknowledgedOperationsSurviveAKillAndReplayAsNoOps) {
  const auto p = seed().socialPlayer("42");
  // Enough for every write: 4 writers * 400 operations * 10 = 16000, so none is refused for lack
  // of coins.
  seed().setBalance(p, 100000);
  std::mutex mutex;
  std::vector<std::string> acknowledged;
  std::atomic<bool> stop{false};
  // Four writers; the server is killed while they are still sending.
  std::vector<std::thread> writers;
  for (int w = 0; w < 4; ++w)
    writers.emplace_back([&, w] {
      for (int i = 0; i < 400 && !stop; ++i) {
        const std::string opId = "w" + std::to_string(w) + "-" + std::to_string(i);
        // Only a 200 counts as acknowledged. A request cut off by the kill is left out, whether or
        // not it was stored.
        if (subtract(p, opId, 10, "hint").status == 200) {
          std::lock_guard lock(mutex);
          acknowledged.push_back(opId);
        }
      }
    });
  for (;;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::lock_guard lock(mutex);
    // 300 of at most 1600 operations, so the kill lands in the middle of the writing; stop is set
    // only after it.
    if (acknowledged.size() >= 300) break;
  }
  server_->kill9();
  stop = true;
  for (auto& t : writers) t.join();

  server_->start();
  const auto ledger = seed().ledger(p);
  std::set<std::string> stored;
  for (const auto& row : ledger["ledger"]) stored.insert(row["opId"].get<std::string>());
  // Checked one way only: the ledger may also hold operations whose answer was lost in the kill.
  for (const std::string& opId : acknowledged) EXPECT_TRUE(stored.count(opId)) << opId << " was acknowledged";
  expectLedgerMatchesBalance(p);

  const auto again = seed().socialPlayer("42");
  // Each repeat must answer 200 yet change nothing, so balance and row count are compared with
  // those read after the restart.
  for (const std::string& opId : acknowledged) ASSERT_EQ(subtract(again, opId, 10, "hint").status, 200) << opId;
  EXPECT_EQ(seed().ledger(p)["balance"], ledger["balance"]);
  EXPECT_EQ(seed().ledger(p)["ledger"].size(), ledger["ledger"].size());
}

}  // namespace
