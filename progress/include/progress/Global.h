#pragma once
// The process-wide store of the player's progress, coins and settings. Fields are
// static and read and written directly; after a change the caller runs the
// matching save operation. Loading happens once, on EnsureLoaded() (the game
// calls it when its scene is built, before any controller reads a field).
#include <array>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "progress/LevelData.h"

namespace qe {
class Node;
class SettingsStore;
}  // namespace qe

// What the saved partial answer needs of one answer slot.
struct SavedSlot {
  std::string emojiName;  // empty when the slot is empty
  bool isHint = false;
};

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
  std::function<void(int)> backendAddCoins;
};

class Global {
 public:
  static constexpr int MAX_STAGES = 14;
  static constexpr int MAXLEVELS_FOR_STAGE = 100;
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
  static std::array<std::string, 8> answerStrings;
  static std::array<int, 8> answerHints;

  // Outcome of the last level and other in-memory state.
  static int coinsEarned;
  static int currentLevelStars;
  static int prevLevelStars;
  static bool retryLevel;
  static bool initialized;
  static BotNames mBotNameArray;

  // The settings store every save goes to (set once by the app).
  static void SetStore(qe::SettingsStore* store);
  static qe::SettingsStore* Store();
  // First use: constants, in-memory defaults, then LoadData().
  static void EnsureLoaded();
  // Forgets everything loaded (tests, and a new player on the same process).
  static void ResetForTests();

  static void LoadData();
  static void SaveData();
  static void SaveStars(int level, int star);
  static void SaveStage();
  static void IncreaseStageCount(int stage);
  // Saves the hint-placed tiles of the row, slot by slot (at most 8).
  static void SaveAnswer(const std::vector<SavedSlot>& answerBlocks);
  static void ResetAnswer();
  static void SaveSettings();
  static int getStageStartNumber();
  static qe::Node* Clear(qe::Node* node);
  static void CheckFreeCoins();
  static void AdCoinsOnyesAction(int coinGift);

  // The "dateTime" moment encoding: decimal text of a signed 64-bit number, bit 63
  // set as the local-time flag, low 62 bits 100 ns ticks since 0001-01-01 UTC.
  static std::string EncodeMoment(Moment t);
  // False when the text is not such a number.
  static bool DecodeMoment(const std::string& text, Moment& out);

  static GlobalHooks hooks;
  // "now" for the gift timer: the scene clock's local time when a scene runs.
  static std::function<Moment()> now;
};
