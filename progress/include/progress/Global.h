#pragma once
// The process-wide store of the player's progress, coins and settings. Fields are
// static and read and written directly; after a change the caller runs the
// matching save operation. Loading happens once, on EnsureLoaded() (the game
// calls it when its scene is built, before any controller reads a field); every
// operation below except SetStore, Clear and the moment codec loads first, so a
// save can never write first-launch values over stored progress.
#include <array>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "progress/LevelData.h"
#include "progress/MomentCodec.h"

namespace qe {
class Node;
class SettingsStore;
}  // namespace qe

// What the saved partial answer needs of one answer slot.
struct SavedSlot {
  std::string emojiName;  // empty when the slot is empty
  bool isHint = false;
};

// Why the balance changed: every credit and spend names its source, so the
// backend can tell a level reward from a wheel prize or a hint.
enum class CoinReason { Level, Wheel, Gift, Share, Video, Hint, Solve, Match };
const char* CoinReasonName(CoinReason reason);

// Calls from the store into layers above it (the popup family, the backend),
// installed by those layers; unset means "not available" and is logged.
struct GlobalHooks {
  // The big-picture popup with one button (setPopUpOk): title, upper text, lower
  // text, coin amount, coin pictures, text height, button label, press action.
  // Returns a function that makes the popup's button non-interactable.
  std::function<std::function<void()>(const std::string& title, const std::string& upper,
                                      const std::string& lower, int coinAmount, int coinPictures,
                                      int textHeight, const std::string& buttonLabel,
                                      std::function<void()> onPress)>
      showBigImagePopup;
  // The backend's AddCoins / RemoveCoins: told after the change is committed.
  std::function<void(int amount, CoinReason reason)> backendAddCoins;
  std::function<void(int amount, CoinReason reason)> backendRemoveCoins;
};

class Global {
 public:
  static constexpr int MAX_STAGES = 14;
  static constexpr int MAXLEVELS_FOR_STAGE = 100;
  static constexpr int ANSWER_SLOTS = 8;  // room of the saved partial answer
  static constexpr int GIFT_HOURS = 12;   // between two free-coins gifts
  static constexpr int MAX_COINS = 999'999'999;  // credits stop at this balance
  static const std::array<std::string, MAX_STAGES> stageNames;

  using Moment = std::chrono::system_clock::time_point;

  // Stored progress and settings.
  static int coins;
  static std::array<int, MAX_STAGES> levelNumber;
  static int stageNumber;
  static std::array<int, MAX_STAGES> stageStars;
  static std::array<int, MAX_STAGES> stageCompleteCount;
  static std::array<bool, MAX_STAGES> stageUnloacked;
  static bool sounds;
  static int gameLaunchCount;
  static Moment lastDate;
  static int AnsStage;
  static std::array<std::string, ANSWER_SLOTS> answerStrings;
  static std::array<int, ANSWER_SLOTS> answerHints;

  // Outcome of the last level and other in-memory state.
  static int coinsEarned;
  static int currentLevelStars;
  static int prevLevelStars;
  static bool retryLevel;
  static bool initialized;
  static BotNames mBotNameArray;

  // The settings store every save goes to (set once by the app, before the first
  // load). Without one, loads give first-launch values and saves stay in memory
  // (logged once). A store set after a load without one makes the next use
  // reload from it, dropping what was only in memory.
  static void SetStore(qe::SettingsStore* store);
  static qe::SettingsStore* Store();
  // First use: constants, in-memory defaults, then LoadData().
  static void EnsureLoaded();
  // Forgets everything loaded, the store, the hooks and `now` (tests, and a new
  // player on the same process); the next use loads again.
  static void ResetForTests();

  static void LoadData();
  // Reads every field from the store again (after a restore replaced what it holds).
  static void ReloadFromStore();
  static void SaveData();
  static void SaveStars(int level, int star);
  static void SaveStage();
  static void IncreaseStageCount(int stage);
  // A stage replayed from level 1 starts its star total again; written like
  // IncreaseStageCount, committed by the next save.
  static void ResetStageStars(int stage);
  // Saves the hint-placed tiles of the row, slot by slot; slots past ANSWER_SLOTS
  // are ignored, stored slots past the row keep their values.
  static void SaveAnswer(const std::vector<SavedSlot>& answerBlocks);
  static void ResetAnswer();
  static void SaveSettings();
  static int getStageStartNumber();
  // Destroys the node's children now, first to last; returns the node.
  static qe::Node* Clear(qe::Node* node);
  // When the gift is due: moves the next gift GIFT_HOURS ahead and commits that
  // first, then offers the gift through hooks.showBigImagePopup.
  static void CheckFreeCoins();
  static void AdCoinsOnyesAction(int coinGift);
  // The one way coins change: the balance moves, the progress is committed at
  // once (a kill right after never loses it), then the backend is told. A
  // spend larger than the balance changes nothing and returns false.
  static void CreditCoins(int amount, CoinReason reason);
  static bool SpendCoins(int amount, CoinReason reason);
  // Level end: the advanced level counter and the cleared saved answer reach
  // the disk together, in one commit.
  static void SaveLevelEnd();

  // The "dateTime" moment encoding (MomentCodec.h).
  static std::string EncodeMoment(Moment t) { return MomentCodec::Encode(t); }
  // False when the text is not such a number.
  static bool DecodeMoment(const std::string& text, Moment& out) { return MomentCodec::Decode(text, out); }

  static GlobalHooks hooks;
  // "now" for the gift timer: the scene clock's local time when a scene runs.
  // Default: the system clock.
  static std::function<Moment()> now;
};
