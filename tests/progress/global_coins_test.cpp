// The one way coins change: every credit and spend is committed before the
// backend hears of it, carries its reason, and a spend never goes below zero.
#include "progress_fixture.h"

namespace {

struct BackendCall {
  char op;  // '+' or '-'
  int amount;
  CoinReason reason;
  int committedCoins;  // what a new run would read when the backend was told
  bool operator==(const BackendCall&) const = default;
};

class GlobalCoinsTest : public ProgressTest {
 protected:
  void BeforeLoad() override {
    auto record = [this](char op) {
      return [this, op](int amount, CoinReason reason) {
        qe::SettingsStore disk(dir_ / qe::SettingsStore::kFileName);
        calls_.push_back({op, amount, reason, disk.GetInt("Coins", -1)});
      };
    };
    Global::hooks.backendAddCoins = record('+');
    Global::hooks.backendRemoveCoins = record('-');
  }
  std::vector<BackendCall> calls_;
};

TEST_F(GlobalCoinsTest, CreditsAndSpendsAreCommittedThenToldToTheBackend) {
  Stored([](qe::SettingsStore& s) { s.SetInt("Coins", 50); });
  Launch();
  Global::CreditCoins(5, CoinReason::Level);
  EXPECT_TRUE(Global::SpendCoins(10, CoinReason::Hint));
  Global::AdCoinsOnyesAction(20);
  EXPECT_EQ(calls_, (std::vector<BackendCall>{{'+', 5, CoinReason::Level, 55},
                                              {'-', 10, CoinReason::Hint, 45},
                                              {'+', 20, CoinReason::Gift, 65}}));
  Launch();
  EXPECT_EQ(Global::coins, 65);
}

TEST_F(GlobalCoinsTest, ASpendAboveTheBalanceOrANonPositiveAmountChangesNothing) {
  Stored([](qe::SettingsStore& s) { s.SetInt("Coins", 98); });
  Launch();
  EXPECT_FALSE(Global::SpendCoins(99, CoinReason::Solve));
  EXPECT_FALSE(Global::SpendCoins(0, CoinReason::Hint));
  EXPECT_FALSE(Global::SpendCoins(-10, CoinReason::Hint));
  Global::CreditCoins(0, CoinReason::Wheel);
  Global::CreditCoins(-5, CoinReason::Wheel);
  EXPECT_EQ(Global::coins, 98);
  EXPECT_TRUE(calls_.empty());
  EXPECT_TRUE(Global::SpendCoins(98, CoinReason::Solve));
  EXPECT_EQ(Global::coins, 0);
}

}  // namespace
