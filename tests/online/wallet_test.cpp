// The coin wallet on each engine: typed operations, idempotent opIds, no
// overdraft under concurrency, the reconcile cap and the reason windows.
#include "BackendTest.h"

#include <atomic>
#include <thread>
#include <vector>

namespace {

using nlohmann::json;

class WalletTest : public BackendTest {};
QUIBBLY_ON_EVERY_ENGINE(WalletTest);

TEST_P(WalletTest, ReplayedOpIdAnswersAsTheFirstTimeAndChangesNothing) {
  const auto p = seed().socialPlayer("42");
  const auto first = add(p, "op-1", 5, "level");
  ASSERT_EQ(first.status, 200) << first.body;
  EXPECT_EQ(first.json()["balance"], 5);
  EXPECT_EQ(first.json()["applied"], true);

  const auto replay = add(p, "op-1", 5, "level");
  ASSERT_EQ(replay.status, 200) << replay.body;
  EXPECT_EQ(replay.json()["balance"], 5);
  // An unchanged version shows that the replay was answered without a second booking.
  EXPECT_EQ(replay.json()["walletVersion"], first.json()["walletVersion"]);

  // The same opId for another amount or reason is a client fault, not a replay.
  EXPECT_EQ(add(p, "op-1", 3, "level").errorCode(), "op_id_reused");
  // The opId is shared between add and subtract, so using it on the other route is refused too.
  EXPECT_EQ(subtract(p, "op-1", 10, "hint").errorCode(), "op_id_reused");
  EXPECT_EQ(balance(p), 5);
  // Five calls were made, yet one row exists: neither the replay nor the refused calls were
  // booked.
  EXPECT_EQ(seed().ledger(p)["ledger"].size(), 1u);
}

TEST_P(WalletTest, OperationsOutsideTheirReasonAreRefusedAndChangeNothing) {
  const auto p = seed().socialPlayer("42");
  seed().setBalance(p, 500);
  // Read after the balance is seeded, because the seeding itself books a row.
  const int64_t versionBefore = seed().ledger(p)["walletVersion"].get<int64_t>();
  struct Case {
    const char* route;
    json body;
    int status;
    const char* code;
  };
  // The balance of 500 covers each amount here, so no subtract case can fail for lack of coins.
  // The valid cases of opId all use "a", which works because a refused operation does not reserve
  // its id; otherwise a later case could answer op_id_reused.
  const std::vector<Case> cases = {
      {"add", {{"opId", "a"}, {"amount", 2}, {"reason", "level"}}, 422, "bad_amount"},
      {"add", {{"opId", "a"}, {"amount", 0}, {"reason", "level"}}, 422, "bad_amount"},
      {"add", {{"opId", "a"}, {"amount", -5}, {"reason", "level"}}, 422, "bad_amount"},
      {"add", {{"opId", "a"}, {"amount", 1000}, {"reason", "wheel"}}, 422, "bad_amount"},
      {"add", {{"opId", "a"}, {"amount", 30}, {"reason", "gift"}}, 422, "bad_amount"},
      {"add", {{"opId", "a"}, {"amount", 10}, {"reason", "share"}}, 422, "bad_amount"},
      {"add", {{"opId", "a"}, {"amount", 5.5}, {"reason", "level"}}, 422, "bad_amount"},
      {"add", {{"opId", "a"}, {"amount", "5"}, {"reason", "level"}}, 422, "bad_amount"},
      {"add", {{"opId", "a"}, {"amount", 10}, {"reason", "hint"}}, 422, "bad_reason"},
      {"add", {{"opId", "a"}, {"amount", 5}, {"reason", "bogus"}}, 422, "bad_reason"},
      {"add", {{"opId", "a"}, {"amount", 5}}, 422, "bad_reason"},
      {"add", {{"opId", "a"}, {"amount", 20}, {"reason", "match"}}, 403, "server_only"},
      {"add", {{"opId", "a"}, {"amount", 20}, {"reason", "reconcile"}}, 403, "server_only"},
      {"subtract", {{"opId", "a"}, {"amount", 5}, {"reason", "hint"}}, 422, "bad_amount"},
      {"subtract", {{"opId", "a"}, {"amount", -10}, {"reason", "hint"}}, 422, "bad_amount"},
      {"subtract", {{"opId", "a"}, {"amount", 10}, {"reason", "solve"}}, 422, "bad_amount"},
      {"subtract", {{"opId", "a"}, {"amount", 5}, {"reason", "level"}}, 422, "bad_reason"},
      {"add", {{"amount", 5}, {"reason", "level"}}, 422, "bad_op_id"},
      {"add", {{"opId", ""}, {"amount", 5}, {"reason", "level"}}, 422, "bad_op_id"},
      {"add", {{"opId", "has space"}, {"amount", 5}, {"reason", "level"}}, 422, "bad_op_id"},
      {"add", {{"opId", "x'; drop table wallet; --"}, {"amount", 5}, {"reason", "level"}}, 422, "bad_op_id"},
      {"add", {{"opId", std::string(65, 'a')}, {"amount", 5}, {"reason", "level"}}, 422, "bad_op_id"},
      {"add", {{"opId", "a"}, {"amount", 5}, {"reason", "level"}, {"context", "text"}}, 422, "bad_context"},
      {"add", {{"opId", "a"}, {"amount", 5}, {"reason", "level"}, {"context", {{"x", std::string(2000, 'x')}}}},
       422, "bad_context"},
  };
  for (const Case& c : cases) {
    // Cut to 80 characters, as one body carries a context of 2000.
    SCOPED_TRACE(std::string(c.route) + " " + c.body.dump().substr(0, 80));
    const auto r = http().post(std::string("/v1/wallet/CN/") + c.route, c.body, p.session);
    EXPECT_EQ(r.status, c.status) << r.body;
    EXPECT_EQ(r.errorCode(), c.code);
  }
  // Sent through request(), since post() takes a parsed document and could not produce broken
  // JSON.
  EXPECT_EQ(http().request("POST", "/v1/wallet/CN/add", "{not json", {{"Authorization", "Bearer " + p.session}})
                .errorCode(),
            "bad_json");
  // The body is valid, so the 404 comes from the currency in the path.
  EXPECT_EQ(http().post("/v1/wallet/XX/add", {{"opId", "a"}, {"amount", 5}, {"reason", "level"}}, p.session).status,
            404);
  const auto ledger = seed().ledger(p);
  EXPECT_EQ(ledger["balance"], 500);
  EXPECT_EQ(ledger["walletVersion"], versionBefore);
  EXPECT_EQ(ledger["ledger"].size(), 1u);  // the seeding row only
}

TEST_P(WalletTest, HundredParallelSpendsOfTenOnAHundredGiveExactlyTenSuccesses) {
  const auto p = seed().socialPlayer("42");
  seed().setBalance(p, 100);
  // The threads only count and the checks follow after the join. A request that failed to connect
  // has status 0 and lands in other.
  std::atomic<int> ok{0}, refused{0}, other{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 100; ++i)
    threads.emplace_back([&, i] {
      // Each thread has its own opId, so no success can be a replay of another.
      const auto r = subtract(p, "spend-" + std::to_string(i), 10, "hint");
      if (r.status == 200)
        ++ok;
      else if (r.status == 409 && r.errorCode() == "insufficient_funds")
        ++refused;
      else
        ++other;
    });
  for (auto& t : threads) t.join();
  // 100 coins pay for ten spends of 10. An eleventh success would mean that two spends had read
  // the same balance.
  EXPECT_EQ(ok, 10);
  EXPECT_EQ(refused, 90);
  EXPECT_EQ(other, 0);
  EXPECT_EQ(balance(p), 0);
  // The final balance alone could hide a lost or doubled row, so the ledger is compared with it
  // too.
  expectLedgerMatchesBalance(p);
}

TEST_P(WalletTest, SpendAboveTheBalanceIsRefusedWithTheBalanceAndCanBeRetriedLater) {
  const auto p = seed().socialPlayer("42");
  seed().setBalance(p, 50);
  const auto before = seed().ledger(p);
  const auto refused = subtract(p, "solve-1", 99, "solve");
  EXPECT_EQ(refused.status, 409);
  EXPECT_EQ(refused.errorCode(), "insufficient_funds");
  EXPECT_EQ(refused.json()["error"]["balance"], 50);
  // Compares the whole document, so the version and the rows must be unchanged along with the
  // balance.
  EXPECT_EQ(seed().ledger(p), before);

  // Nothing was kept of the refused operation, so its opId goes through once
  // the coins are there.
  seed().setBalance(p, 120);
  const auto retried = subtract(p, "solve-1", 99, "solve");
  EXPECT_EQ(retried.status, 200) << retried.body;
  // 120 - 99 = 21. The same opId now succeeds, where a stored refusal would have been replayed as
  // 409.
  EXPECT_EQ(retried.json()["balance"], 21);
  expectLedgerMatchesBalance(p);
}

TEST_P(WalletTest, VersionsGrowWithEveryChangeAndTheLedgerSumsToTheBalance) {
  const auto p = seed().socialPlayer("42");
  int64_t lastVersion = 0;
  auto expectNewer = [&](const qtest::HttpResult& r) {
    // A failed ASSERT leaves only this lambda; the test goes on with the old lastVersion.
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_GT(r.json()["walletVersion"].get<int64_t>(), lastVersion);
    lastVersion = r.json()["walletVersion"].get<int64_t>();
  };
  expectNewer(add(p, "l1", 5, "level"));
  expectNewer(add(p, "w1", 50, "wheel"));
  expectNewer(add(p, "g1", 25, "gift"));
  expectNewer(add(p, "v1", 10, "video"));
  expectNewer(subtract(p, "h1", 10, "hint"));
  EXPECT_EQ(subtract(p, "s1", 99, "solve").status, 409);
  // A wheel result of 0 coins is a valid operation and still raises the version.
  expectNewer(add(p, "w2", 0, "wheel"));
  expectNewer(add(p, "sh1", 20, "share"));
  EXPECT_EQ(add(p, "sh2", 20, "share").errorCode(), "reason_limit") << "one share reward per two days";
  const auto inventory = http().get("/v1/inventory", p.session).json();
  // 5 + 50 + 25 + 10 - 10 + 0 + 20 = 100; the refused solve and the second share add nothing.
  EXPECT_EQ(inventory["virtualCurrency"]["CN"], 100);
  // Equal to the last successful change, so the refused share did not raise the version.
  EXPECT_EQ(inventory["walletVersion"], lastVersion);
  EXPECT_EQ(inventory["inventory"], json::array());
  expectLedgerMatchesBalance(p);
}

TEST_P(WalletTest, ReconcileAcceptsASurplusOnlyWithinTheDailyCap) {
  // server and local are the two balances before the call, accepted is the surplus that is
  // credited, and balance is the result. With 30 and 50 the surplus is 20 and the result 50.
  struct Case {
    const char* name;
    int64_t server;
    int64_t local;
    int64_t accepted;
    int64_t balance;
  };
  // The sign-in cases: the larger balance wins while the surplus fits the cap.
  const std::vector<Case> cases = {
      {"server ahead", 50, 30, 0, 50},
      {"local ahead", 30, 50, 20, 50},
      {"equal", 40, 40, 0, 40},
      {"surplus above the cap", 0, 150, 0, 0},
      {"surplus exactly the cap", 0, 100, 100, 100},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new player for each case, since the cap is shared within a day and an earlier surplus
    // would use part of it.
    const auto p = seed().socialPlayer(std::to_string(100 + n++));
    seed().setBalance(p, c.server);
    const auto r = reconcile(p, "rec-1", c.local);
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(r.json()["accepted"], c.accepted);
    EXPECT_EQ(r.json()["balance"], c.balance);
    // Run again as a new operation it could use up more of the cap; as a replay it repeats the
    // stored answer.
    EXPECT_EQ(reconcile(p, "rec-1", c.local).json()["balance"], c.balance) << "a replay answers the same";
    EXPECT_EQ(balance(p), c.balance);
    expectLedgerMatchesBalance(p);
  }
}

TEST_P(WalletTest, ReconcileCapIsSharedWithinADayAndRenewsAfterIt) {
  const auto p = seed().socialPlayer("42");
  // The player starts at 0, so the surplus is 60 and leaves 40 of the day's 100.
  EXPECT_EQ(reconcile(p, "r1", 60).json()["accepted"], 60);
  // 60 + 50 > 100: refused whole, the balance stays the server's.
  const auto second = reconcile(p, "r2", 110);
  EXPECT_EQ(second.json()["accepted"], 0);
  EXPECT_EQ(second.json()["balance"], 60);
  // 100 - 60 = 40 fills the cap exactly, which shows that the refused r2 used up none of it.
  EXPECT_EQ(reconcile(p, "r3", 100).json()["accepted"], 40);
  // One second more than 24 hours, so the first day's use no longer counts.
  advanceClock(24LL * 3600 * 1000 + 1000);
  // A day later the session has expired; sign in again.
  const auto again = seed().socialPlayer("42");
  EXPECT_EQ(again.playerId, p.playerId);
  // The balance is 100 by now, so a local 150 is a surplus of 50 and fits the renewed cap.
  EXPECT_EQ(reconcile(again, "r4", 150).json()["accepted"], 50);
  expectLedgerMatchesBalance(again);
}

// Tries a gift at 0, 11 and 12 hours after the first one; the one at 12 hours is granted.
TEST_P(WalletTest, GrantsBeyondTheirReasonWindowAreRefused) {
  const auto p = seed().socialPlayer("42");
  EXPECT_EQ(add(p, "gift-1", 25, "gift").status, 200);
  const auto early = add(p, "gift-2", 25, "gift");
  EXPECT_EQ(early.status, 422);
  EXPECT_EQ(early.errorCode(), "reason_limit");
  advanceClock(11LL * 3600 * 1000);
  const auto fresh = seed().socialPlayer("42");  // the first session has expired
  EXPECT_EQ(add(fresh, "gift-3", 25, "gift").errorCode(), "reason_limit");
  // 11 + 1 = 12 hours since gift-1. The refused attempts must not restart the window, or gift-4
  // would be refused as well.
  advanceClock(3600LL * 1000);
  const auto later = seed().socialPlayer("42");
  EXPECT_EQ(add(later, "gift-4", 25, "gift").status, 200);

  // Level coins: a replayed offline queue of 20 goes through, the 21st in the
  // same minute does not.
  for (int i = 0; i < 20; ++i) ASSERT_EQ(add(later, "lv-" + std::to_string(i), 5, "level").status, 200) << i;
  EXPECT_EQ(add(later, "lv-20", 5, "level").errorCode(), "reason_limit");
  // Two gifts of 25 and twenty levels of 5 make 50 + 100 = 150, so the refused grants added
  // nothing.
  EXPECT_EQ(balance(later), 150);
}

}  // namespace
