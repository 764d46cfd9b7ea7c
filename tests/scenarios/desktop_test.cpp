// Desktop play on the real game scene: a store damaged between two sessions
// comes back from its newest good copy, and the player is told.
#include <fstream>

#include "session.h"

namespace {

using scenario::json;
using scenario::Session;
using scenario::TempDir;

json Prefs(json extra = json::object()) {
  json p = {{"dateTime", "662380416000000000"}, {"TotalSpinsLeft", 1}, {"HintUsed", "Yes"},
            {"HintSolvedUsed", "Yes"}};
  p.update(extra);
  return p;
}

TEST(StoreFallback, DamagedStoreAtStartComesBackFromTheNewestGoodCopy) {
  auto dir = TempDir("fallback");
  {
    Session s(dir, Prefs({{"Level", 7}, {"Coins", 345}}));
    s.Wait(0.5);
    s.Do("quit");
  }
  {
    Session s(dir);  // this start keeps the copy
    EXPECT_EQ(s.State()["global"]["coins"], 345);
    s.Do("quit");
  }
  scenario::fs::resize_file(dir / "settings.db", 0);
  std::ofstream(dir / "settings.db", std::ios::binary) << std::string(4096, 'x');
  Session s(dir);
  s.Wait(0.5);
  json st = s.State();
  EXPECT_EQ(st["global"]["coins"], 345);
  EXPECT_EQ(st["global"]["levelNumber"][0], 7);
  json notice = s.Popup("PopupYesNo");
  ASSERT_FALSE(notice.is_null()) << st.dump();
  EXPECT_EQ(notice["title"], "Progress Restored");
  EXPECT_NE(notice["texts"].dump().find("settings.db.corrupt-"), std::string::npos) << notice.dump();
}

}  // namespace
