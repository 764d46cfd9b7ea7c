// Desktop play on the real game scene: keyboard play from the menu to the
// result screen, the game's keys and the focus over popups; a store damaged
// between two sessions comes back from its newest good copy, and the player is told.
#include <fstream>

#include <algorithm>
#include "session.h"
#include "engine/AudioListener.h"
#include "engine/FileText.h"
#include "engine/Platform.h"
#include "engine/Input.h"
#include "engine/Scene.h"
#include "engine/ui/Text.h"
#include "puzzle/EmojiNameBubble.h"
#include "puzzle/EmojiNames.h"
#include "puzzle/ItemEmoji.h"
#include "shell/ProgressTransfer.h"
#include "engine/ui/KeyboardFocus.h"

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

std::string Focus(Session&) {
  qe::KeyboardFocus* kf = qe::KeyboardFocus::instance;
  return kf && kf->focused() ? kf->focused()->Path() : "";
}

bool Ring() { return qe::KeyboardFocus::instance && qe::KeyboardFocus::instance->ringShown(); }

bool Ends(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Menu -> stage list -> level 5 with Enter alone.
void IntoPlayByKeys(Session& s) {
  s.Do("wait 0.5");
  s.Do("key enter");  // the menu's play button
  s.Wait(2);
  EXPECT_TRUE(Ends(Focus(s), "Stage1 (1)/playButton")) << Focus(s);
  s.Do("key enter");
  ASSERT_TRUE(s.WaitFor([&] { return s.BoardReady(); }, 6)) << s.State().dump();
}

// The pool tiles of the first answer, in answer order.
std::vector<int> AnswerTiles() {
  GameMnager* gm = GameMnager::instance;
  std::vector<int> out;
  for (const auto& block : gm->answer[0].blocks)
    for (const auto& e : block.emojis)
      for (int p = 0; p < int(gm->finishedListR.size()); ++p)
        if (gm->finishedListR[size_t(p)] == e.emojiName && std::find(out.begin(), out.end(), p) == out.end()) {
          out.push_back(p);
          break;
        }
  return out;
}

// A tile by its number key, or (past 9) by Tab to its holder and Enter.
void PickByKeys(Session& s, int p) {
  if (p < 9) {
    s.Do("key " + std::to_string(p + 1));
  } else {
    for (int i = 0; i < 60 && !Ends(Focus(s), "/holder" + std::to_string(p)); ++i) s.Do("key tab");
    ASSERT_TRUE(Ends(Focus(s), "/holder" + std::to_string(p))) << Focus(s);
    s.Do("key enter");
  }
  s.Wait(0.6);
}

TEST(Keyboard, ALevelIsSolvedWithKeysAloneToTheResultScreenAndTheNextLevel) {
  // One more solved level brings the share offer.
  Session s(TempDir("keys-solve"), Prefs({{"Level", 5}, {"LevelsPlayedonNextday", 9}}));
  IntoPlayByKeys(s);
  EXPECT_TRUE(Ring());
  // Backspace takes back the last tile put in the row, whatever it was.
  const std::vector<int> tiles = AnswerTiles();
  ASSERT_GE(tiles.size(), 2u);
  const int wrong = tiles[0] == 0 ? 1 : 0;
  PickByKeys(s, wrong);
  EXPECT_FALSE(s.State()["game"]["slots"][0].is_null());
  s.Do("key backspace");
  s.Wait(0.5);
  EXPECT_TRUE(s.State()["game"]["slots"][0].is_null()) << s.State()["game"].dump();
  for (int p : tiles) PickByKeys(s, p);
  ASSERT_TRUE(s.WaitFor([&] { return s.State()["gameState"] == 2; }, 6)) << s.State()["game"].dump();
  s.Wait(4);
  // Enter takes the offer's Share; Escape closes the share panel that opens.
  ASSERT_FALSE(s.Popup("ShareAndGetCoinsPopup").is_null()) << s.State()["popups"].dump();
  const int coins = s.State()["global"]["coins"];
  s.Do("key enter");
  s.Wait(0.6);
  EXPECT_FALSE(s.Popup("NativeSharePanel").is_null()) << s.State()["popups"].dump();
  EXPECT_GT(s.State()["global"]["coins"].get<int>(), coins);
  s.Do("key escape");
  s.Wait(0.6);
  EXPECT_TRUE(s.Popup("NativeSharePanel").is_null()) << s.State()["popups"].dump();
  s.Wait(1);
  EXPECT_TRUE(Ends(Focus(s), "nextButton")) << Focus(s);
  s.Do("key enter");
  ASSERT_TRUE(s.WaitFor([&] { return s.BoardReady(); }, 6));
  EXPECT_EQ(s.State()["global"]["levelNumber"][0], 6);
}

// A list longer than its view: the keys reach its last entry, scrolling to it.
TEST(Keyboard, ArrowsReachTheLastStageOfTheScrolledList) {
  Session s(TempDir("keys-list"), Prefs({{"Level", 5}}));
  s.Do("wait 0.5");
  s.Do("key enter");
  s.Wait(2);
  for (int i = 0; i < 30 && Focus(s).find("Stage1 (14)/") == std::string::npos; ++i) s.Do("key down");
  const std::string last = Focus(s);
  EXPECT_NE(last.find("Stage1 (14)/"), std::string::npos) << last;
  qe::Node* focused = qe::KeyboardFocus::instance->focused();
  qe::Node* view = qe::Scene::Current()->root()->FindDeep("scroolView");
  ASSERT_TRUE(view);
  EXPECT_TRUE(view->CanvasRect().Contains(focused->CanvasRect().Center())) << "scrolled into sight";
  for (int i = 0; i < 30 && Focus(s).find("Stage1 (1)/") == std::string::npos; ++i) s.Do("key up");
  EXPECT_NE(Focus(s).find("Stage1 (1)/"), std::string::npos) << Focus(s);
}

TEST(Keyboard, TheGameKeysHintPauseAndPopupsKeepTheFocusInReach) {
  Session s(TempDir("keys-game"), Prefs({{"Level", 5}, {"Coins", 50}}));
  IntoPlayByKeys(s);
  // H: one hint tile at the hint's price.
  s.Do("key h");
  s.Wait(1);
  json st = s.State();
  EXPECT_EQ(st["global"]["coins"], 40);
  EXPECT_FALSE(st["game"]["slots"][0].is_null()) << st["game"].dump();
  // S without the solve's price: the coin offer opens and the focus is on it.
  s.Do("key s");
  s.Wait(1);
  st = s.State();
  ASSERT_FALSE(st["popups"].empty()) << st.dump();
  EXPECT_EQ(st["global"]["coins"], 40);
  const std::string inPopup = Focus(s);
  EXPECT_EQ(inPopup.find("GamePanel"), std::string::npos) << "focus left behind the popup: " << inPopup;
  // However far Tab goes, it stays on the popup.
  for (int i = 0; i < 12; ++i) {
    s.Do("key tab");
    EXPECT_EQ(Focus(s).find("GamePanel"), std::string::npos) << Focus(s);
  }
  s.Do("key enter");  // its OK
  s.Wait(0.8);
  EXPECT_TRUE(s.State()["popups"].empty()) << s.State()["popups"].dump();
  EXPECT_NE(Focus(s).find("GamePanel"), std::string::npos) << "back on the board: " << Focus(s);
  // P pauses as the back key does; Enter takes the pause panel's resume button.
  s.Do("key p");
  s.Wait(0.6);
  EXPECT_TRUE(s.State()["game"]["isPaused"]);
  EXPECT_TRUE(Ends(Focus(s), "resumeButton")) << Focus(s);
  s.Do("key enter");
  s.Wait(0.6);
  EXPECT_FALSE(s.State()["game"]["isPaused"]);
  // A real press hides the ring; the next key shows it again where it was.
  s.Do("press 360 420");  // an empty part of the pool
  s.Do("release 360 420");
  EXPECT_FALSE(Ring());
  s.Do("key right");
  EXPECT_TRUE(Ring());
}

// Losing the window's focus in a level pauses and silences it; coming back
// resumes both, but a level the player had paused stays paused.
TEST(WindowFocus, LosingItPausesAndSilencesPlayAndComingBackResumes) {
  Session s(TempDir("focus"), Prefs({{"Level", 5}}));
  IntoPlayByKeys(s);
  s.Do("set focus off");
  s.Wait(0.3);
  EXPECT_TRUE(s.State()["game"]["isPaused"]);
  EXPECT_TRUE(s.Visible("pausePanel"));
  EXPECT_TRUE(qe::AudioListener::paused());
  const float clock = s.State()["game"]["time"];
  s.Wait(1);
  EXPECT_EQ(s.State()["game"]["time"], clock) << "the level's clock stands";
  s.Do("set focus on");
  s.Wait(0.3);
  EXPECT_FALSE(s.State()["game"]["isPaused"]);
  EXPECT_FALSE(s.Visible("pausePanel"));
  EXPECT_FALSE(qe::AudioListener::paused());

  s.Do("key p");  // the player's own pause outlasts the focus coming back
  s.Do("set focus off");
  s.Do("set focus on");
  s.Wait(0.3);
  EXPECT_TRUE(s.State()["game"]["isPaused"]);
  EXPECT_FALSE(qe::AudioListener::paused());
}

// Settings -> Back up progress, then the progress moves on; a damaged backup is
// refused and changes nothing; the good one, after its question, brings the
// backed-up progress back, for good (a quit and a new start keep it).
TEST(ProgressBackupFlow, BackUpThenDamagedIsRefusedAndGoodRestoresForGood) {
  auto dir = TempDir("backup");
  qe::Platform::Get().dataDir = dir;
  auto popupText = [](Session& s) {
    json p = s.Popup("PopupYesNo");
    return p.is_null() ? std::string() : p["title"].get<std::string>() + ": " + p["texts"][0].get<std::string>();
  };
  std::filesystem::path file;
  {
    Session s(dir, Prefs({{"Level", 9}, {"Coins", 345}, {"StageStar0", 14}}));
    s.Wait(0.5);
    s.Do("click settingsButton");
    s.Wait(0.6);
    s.Do("click backupButton");
    s.Wait(0.3);
    EXPECT_NE(popupText(s).find("Progress Backed Up: Backup code "), std::string::npos) << popupText(s);
    file = ProgressTransfer::Newest();
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    s.Do("click PopupYesNo/yesButton");
    // The progress moves on after the backup.
    Global::CreditCoins(100, CoinReason::Wheel);
    s.Do("quit");
  }
  const std::string good = *qe::ReadFileText(file, nullptr);
  std::string damaged = good;
  damaged.replace(damaged.find("345"), 3, "999");
  std::ofstream(file, std::ios::binary | std::ios::trunc) << damaged;
  {
    Session s(dir);
    s.Wait(0.5);
    s.Do("click settingsButton");
    s.Wait(0.6);
    s.Do("click restoreButton");
    s.Wait(0.3);
    EXPECT_NE(popupText(s).find("Backup Refused: " + file.filename().string() +
                                "\nThis backup is damaged: its checksum does not match its contents.\nNothing was changed."),
              std::string::npos)
        << popupText(s);
    EXPECT_EQ(s.State()["global"]["coins"], 445);
    s.Do("click PopupYesNo/yesButton");
    std::ofstream(file, std::ios::binary | std::ios::trunc) << good;
    s.Do("click restoreButton");
    s.Wait(0.3);
    const std::string question = popupText(s);
    EXPECT_NE(question.find("Restore Progress?: Backup "), std::string::npos) << question;
    EXPECT_NE(question.find("Coins: from 445 to 345"), std::string::npos) << question;
    EXPECT_NE(question.find("Levels solved: 8 (same)"), std::string::npos) << question;
    s.Do("click PopupYesNo/yesButton");
    s.Wait(0.3);
    EXPECT_NE(popupText(s).find("Progress Restored: Backup "), std::string::npos) << popupText(s);
    EXPECT_EQ(s.State()["global"]["coins"], 345);
    s.Do("quit");
  }
  Session again(dir);
  EXPECT_EQ(again.State()["global"]["coins"], 345);
  EXPECT_EQ(again.State()["global"]["levelNumber"][0], 9);
  qe::Platform::Get().dataDir.clear();
}

TEST(EmojiNames, TilesAreNamedInPlainWordsFromTheCatalogue) {
  const std::pair<const char*, const char*> cases[] = {
      {"ice", "ice"}, {"red_heart", "red heart"}, {"man_astronaut", "man astronaut"},
      {"keycap_1", "keycap: 1"}, {"not_in_the_catalogue", "not in the catalogue"}};
  for (const auto& [picture, name] : cases) EXPECT_EQ(EmojiNames::Readable(picture), name) << picture;
}

struct Bubble {
  std::string text;
  qe::Rect rect;
  ItemEmoji* tile = nullptr;
};

Bubble NameBubble(Session& s) {
  qe::Node* n = qe::Scene::Current()->Find("nameBubble");
  auto* ctl = n ? n->GetComponent<EmojiNameBubble>() : nullptr;
  if (!ctl || !ctl->shownFor()) return {};
  return {ctl->label->text, n->CanvasRect(), ctl->shownFor()};
}

bool Overlap(const qe::Rect& a, const qe::Rect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// Hovering (mouse) or holding (touch, half a second) a tile names it in a bubble
// that leaves the tile in sight; a quick tap names nothing.
TEST(EmojiNames, HoverAndHoldShowTheNameBesideTheTile) {
  Session s(TempDir("names-bubble"), Prefs({{"Level", 5}}));
  IntoPlayByKeys(s);
  GameMnager* gm = GameMnager::instance;
  for (int p : {0, 5, 6}) {
    SCOPED_TRACE(p);
    s.Do("hover pool:" + std::to_string(p));
    Bubble b = NameBubble(s);
    ASSERT_TRUE(b.tile);
    EXPECT_EQ(b.text, EmojiNames::Readable(gm->finishedListR[size_t(p)]));
    EXPECT_FALSE(Overlap(b.rect, b.tile->node()->CanvasRect())) << "the bubble covers the tile";
  }
  s.Do("press 360 420");  // an empty part of the pool
  EXPECT_FALSE(NameBubble(s).tile) << "a press ends the hover";
  s.Do("release 360 420");
  s.Do("hold pool:3 0.2");
  EXPECT_FALSE(NameBubble(s).tile);
  s.Wait(0.6);
  // A finger held on a tile: the name shows while it stays down.
  qe::Input& in = qe::Input::Get();
  qe::Node* holder = gm->optionsContainer->child(4);
  in.pointer = holder->CanvasRect().Center();
  in.pointerDown = in.pointerHeld = true;
  s.Wait(0.3);
  EXPECT_FALSE(NameBubble(s).tile) << "not before half a second";
  s.Wait(0.3);
  Bubble held = NameBubble(s);
  EXPECT_TRUE(gm->beingDraged);
  EXPECT_EQ(held.text, EmojiNames::Readable(gm->finishedListR[4]));
  in.pointerUp = true;
  in.pointerHeld = false;
  s.Wait(0.1);
  EXPECT_FALSE(NameBubble(s).tile);
}

// "Show emoji names" writes each pool tile's name under it, while it rests in the pool.
TEST(EmojiNames, TheSettingWritesTheNameUnderEveryPoolTile) {
  Session s(TempDir("names-under"), Prefs({{"Level", 5}}));
  s.Wait(0.5);
  s.Do("click settingsButton");
  s.Wait(0.6);
  s.Do("click namesToggle");
  EXPECT_EQ(s.store().GetInt(EmojiNames::kSettingKey), 1);
  s.Do("click SettingsPanel/closeButton");
  s.Wait(0.5);
  s.Do("click playButton");
  s.Wait(2);
  s.Do("click stage:0");
  ASSERT_TRUE(s.WaitFor([&] { return s.BoardReady(); }, 6));
  s.Do("click pool:0");
  s.Wait(0.7);
  GameMnager* gm = GameMnager::instance;
  int named = 0;
  for (const std::string& picture : gm->finishedListR) {
    for (auto& holder : gm->optionsContainer->children())
      for (auto& tile : holder->children())
        if (auto* item = tile->GetComponent<ItemEmoji>(); item && item->itemName == picture) {
          qe::Node* band = tile->Find("emojiName");
          ASSERT_TRUE(band && band->activeInHierarchy()) << picture;
          EXPECT_EQ(band->GetComponent<qe::Text>()->text, EmojiNames::Readable(picture));
          ++named;
        }
  }
  EXPECT_EQ(named, int(gm->finishedListR.size()) - 1) << "every tile left in the pool";
  ItemEmoji* placed = gm->answerBlocks[0].item;
  ASSERT_TRUE(placed);
  EXPECT_FALSE(placed->node()->Find("emojiName")->activeSelf()) << "a tile in the row has no caption";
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
