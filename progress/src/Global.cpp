/*
 * Holds progress, coins and settings in static fields and mirrors them, key by key, in the
 * settings store. Each save operation first runs EnsureLoaded() and then writes its own fields;
 * Commit() puts on disk whatever has been written so far, so a write left uncommitted by
 * IncreaseStageCount() or ResetStageStars() goes out with the next save. Coins move through
 * CreditCoins() and SpendCoins(), which commit before they tell the backend. Code that sets a
 * field directly must have loaded first, or the load overwrites its change.
 */
#include "progress/Global.h"

#include <algorithm>
#include <memory>

#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/SettingsStore.h"
#include "progress/StoredRanges.h"

const std::array<std::string, Global::MAX_STAGES> Global::stageNames = {
    "WARMING UP", "HOLLYWOOD MOVIES", "FOOD STUFF", "SPORTS",  "ENGLISH SONGS", "FRIENDSHIP", "FASHION",
    "NATURE",     "LOVE",             "MYSTERY",    "VACATION", "SPOOKY!",      "HISTORY",    "BRAIN TEASER"};

// These values stand only until the first load: code that reads coins before EnsureLoaded() sees
// 0, while a first launch loads 20.
int Global::coins = 0;
std::array<int, Global::MAX_STAGES> Global::levelNumber{};
int Global::stageNumber = 0;
std::array<int, Global::MAX_STAGES> Global::stageStars{};
std::array<int, Global::MAX_STAGES> Global::stageCompleteCount{};
std::array<bool, Global::MAX_STAGES> Global::stageUnloacked{};
bool Global::sounds = true;
int Global::gameLaunchCount = 0;
Global::Moment Global::lastDate{};
int Global::AnsStage = 0;
std::array<std::string, Global::ANSWER_SLOTS> Global::answerStrings{};
std::array<int, Global::ANSWER_SLOTS> Global::answerHints{};

int Global::coinsEarned = 0;
int Global::currentLevelStars = 1;
int Global::prevLevelStars = 1;
bool Global::retryLevel = false;
bool Global::initialized = false;
BotNames Global::mBotNameArray{};

GlobalHooks Global::hooks{};
std::function<Global::Moment()> Global::now = [] { return std::chrono::system_clock::now(); };

namespace {

qe::SettingsStore* store = nullptr;
bool loadedWithoutStore = false;  // the fields hold first-launch values, not stored ones
bool loggedNoStore = false;

std::string Key(const char* prefix, int index) { return prefix + std::to_string(index); }

// Stage 0 keeps the original "Level" key; stage i > 0 is "LevelS" + (i + 1).
std::string LevelKey(int stage) { return stage == 0 ? "Level" : Key("LevelS", stage + 1); }

// Guards the array indexing in the callers: stageNumber is public, and std::array's operator[]
// does not check its index.
bool ValidStage(int stage, const char* operation) {
  if (stage >= 0 && stage < Global::MAX_STAGES) return true;
  qe::LogError(std::string("Global::") + operation + ": no stage " + std::to_string(stage) + "; nothing saved");
  return false;
}

// The store to write to; without one the change stays in memory (logged once).
qe::SettingsStore* Writable() {
  if (!store && !loggedNoStore) {
    qe::LogWarning("Global: no settings store set; progress is kept in memory only");
    loggedNoStore = true;
  }
  return store;
}

int ReadInt(const std::string& key, int def) { return store ? store->GetInt(key, def) : def; }
bool ReadFlag(const std::string& key, int def) { return ReadInt(key, def) == 1; }
std::string ReadString(const std::string& key) { return store ? store->GetString(key) : std::string(); }

void WriteInt(const std::string& key, int value) {
  if (auto* s = Writable()) s->SetInt(key, value);
}
void WriteString(const std::string& key, const std::string& value) {
  if (auto* s = Writable()) s->SetString(key, value);
}
void Commit() {
  if (auto* s = Writable()) s->Save();
}

// Missing or unreadable names leave an empty list and a warning, and loading the progress goes on.
void LoadBotNames() {
  std::string error;
  auto names = qe::Resources(LevelData::ResourceRoot()).LoadJson<BotNames>(BotNames::kPath, &error);
  Global::mBotNameArray = names ? std::move(*names) : BotNames{};
  if (!names) qe::LogWarning("Global: no bot names: " + error);
}

// The stored gift moment; absent or unreadable means due now.
Global::Moment LoadLastDate() {
  if (!store || !store->HasKey("dateTime")) return Global::now();
  std::string text = store->GetString("dateTime");
  Global::Moment moment;
  if (Global::DecodeMoment(text, moment)) return moment;
  qe::LogWarning("Global: stored \"dateTime\" \"" + text + "\" is not a moment; the gift is due now");
  return Global::now();
}

void LoadStages() {
  Global::coins = ReadInt("Coins", 20);
  for (int i = 0; i < Global::MAX_STAGES; ++i) {
    Global::levelNumber[i] = ReadInt(LevelKey(i), 1);
    Global::stageStars[i] = ReadInt(Key("StageStar", i), 0);
    Global::stageCompleteCount[i] = ReadInt(Key("StageCount", i), 0);
  }
  Global::stageNumber = ReadInt("stageNumber", 0);
  for (int i = 0; i < Global::MAX_STAGES; ++i) Global::stageUnloacked[i] = ReadFlag(Key("stage", i), 0);
  // The first stage is open whatever the store says, so a new player has somewhere to start.
  Global::stageUnloacked[0] = true;
}

void CountLaunch() {
  // Add() holds the count at kMaxCounter, so it cannot overflow into a negative number.
  Global::gameLaunchCount = StoredRanges::Add(ReadInt("launch", 0), 1);
  WriteInt("launch", Global::gameLaunchCount);  // committed by the next save
}

void LoadAnswer() {
  Global::AnsStage = ReadInt("ansStage", 0);
  for (int k = 0; k < Global::ANSWER_SLOTS; ++k) {
    Global::answerStrings[k] = ReadString(Key("ans", k));
    Global::answerHints[k] = ReadInt(Key("ansH", k), 0);
  }
}

// Writes one slot to memory and to the store without committing, so that callers can group all
// slots into one commit. The hint flag follows from the name: "cat" stores 1, an empty name stores
// 0.
void SetAnswerSlot(int slot, const std::string& emojiName) {
  int hint = emojiName.empty() ? 0 : 1;
  Global::answerStrings[slot] = emojiName;
  Global::answerHints[slot] = hint;
  WriteString(Key("ans", slot), emojiName);
  WriteInt(Key("ansH", slot), hint);
}

// The in-memory values of a store that has not loaded yet.
void SetInitialValues() {
  Global::stageNumber = 0;
  Global::coinsEarned = 0;
  Global::currentLevelStars = 1;
  Global::prevLevelStars = 1;
  Global::AnsStage = 0;
  Global::retryLevel = false;
  // Clearing this flag makes the next EnsureLoaded() run LoadData() again, which SetStore() relies
  // on.
  Global::initialized = false;
}

void ShowGiftPopup(int gift) {
  if (!Global::hooks.showBigImagePopup) {
    qe::LogWarning("Global: no popup to offer the gift of " + std::to_string(gift) + " coins; it is forfeited");
    return;
  }
  // The press can come only once: the button goes non-interactable, and a press
  // that still arrives pays nothing.
  auto disable = std::make_shared<std::function<void()>>();
  auto taken = std::make_shared<bool>(false);
  // The hook takes this lambda as a std::function, which may be copied, so the copies share one
  // "taken" flag through a pointer. "disable" is shared for another reason: its function is known
  // only once the hook returns, after the lambda was made. A press during the hook call therefore
  // finds it empty, hence the check before calling it.
  auto onPress = [gift, disable, taken] {
    if (*taken) return;
    *taken = true;
    // The flag is already set here, so a second press arriving while the coins are being credited
    // pays nothing.
    Global::AdCoinsOnyesAction(gift);
    if (*disable) (*disable)();
  };
  *disable = Global::hooks.showBigImagePopup("Congratulations!", " You have won a special Gift! ",
                                             std::to_string(gift) + " Coins", gift, 5, 100, "Thanks", onPress);
}

}  // namespace

void Global::SetStore(qe::SettingsStore* newStore) {
  store = newStore;
  // Only a load made without a store is thrown away. Replacing one store by another after a real
  // load keeps the fields as they are until ReloadFromStore() is called.
  if (store && initialized && loadedWithoutStore) {
    qe::LogWarning("Global: settings store set after loading without one; reloading from it");
    SetInitialValues();
  }
}

qe::SettingsStore* Global::Store() { return store; }

void Global::EnsureLoaded() {
  if (initialized) return;
  SetInitialValues();
  LoadData();
}

void Global::ResetForTests() {
  store = nullptr;
  loadedWithoutStore = false;
  loggedNoStore = false;
  hooks = {};
  now = [] { return std::chrono::system_clock::now(); };
  mBotNameArray = {};
  SetInitialValues();
}

// Skips SetInitialValues(), so coinsEarned, retryLevel and the star results of the last level
// survive the reload.
void Global::ReloadFromStore() {
  initialized = false;
  LoadData();
}

void Global::LoadData() {
  if (initialized) return;
  LoadBotNames();
  lastDate = LoadLastDate();
  initialized = true;
  loadedWithoutStore = store == nullptr;
  // Has to run before LoadStages(), which copies the stored numbers unchecked; stageNumber, for
  // one, is later used as an array index.
  if (store) StoredRanges::ClampAll(*store);
  LoadStages();
  CountLaunch();
  LoadAnswer();
  sounds = ReadFlag("sounds", 1);
}

// Writes coins, level counters and the current stage only. Stars, unlocks, sounds and the saved
// answer have their own operations, but anything they wrote without a commit reaches the disk here
// too.
void Global::SaveData() {
  EnsureLoaded();
  WriteInt("Coins", coins);
  for (int i = 0; i < MAX_STAGES; ++i) WriteInt(LevelKey(i), levelNumber[i]);
  WriteInt("stageNumber", stageNumber);
  Commit();
}

// The stars go to the stage in stageNumber and the level is ignored, so call this before moving on
// to another stage. They are added to the total: 7 stored and 3 earned gives 14 - 4 = 10.
void Global::SaveStars(int /*level*/, int star) {
  EnsureLoaded();
  if (!ValidStage(stageNumber, "SaveStars")) return;
  stageStars[stageNumber] = StoredRanges::Add(stageStars[stageNumber], star);
  WriteInt(Key("StageStar", stageNumber), stageStars[stageNumber]);
  Commit();
}

void Global::SaveStage() {
  EnsureLoaded();
  for (int i = 0; i < MAX_STAGES; ++i) WriteInt(Key("stage", i), stageUnloacked[i] ? 1 : 0);
  Commit();
}

void Global::IncreaseStageCount(int stage) {
  EnsureLoaded();
  if (!ValidStage(stage, "IncreaseStageCount")) return;
  stageCompleteCount[stage] = StoredRanges::Add(stageCompleteCount[stage], 1);
  WriteInt(Key("StageCount", stage), stageCompleteCount[stage]);  // committed by the next save
}

void Global::ResetStageStars(int stage) {
  EnsureLoaded();
  if (!ValidStage(stage, "ResetStageStars")) return;
  stageStars[stage] = 0;
  WriteInt(Key("StageStar", stage), 0);
}

void Global::SaveAnswer(const std::vector<SavedSlot>& answerBlocks) {
  EnsureLoaded();
  // Records which stage the row belongs to, so a reader can tell whether the saved answer fits the
  // stage being played.
  AnsStage = stageNumber;
  WriteInt("ansStage", AnsStage);
  if (int(answerBlocks.size()) > ANSWER_SLOTS)
    qe::LogWarning("Global::SaveAnswer: " + std::to_string(answerBlocks.size()) + " slots; only the first " +
                   std::to_string(ANSWER_SLOTS) + " are saved");
  int slots = std::min(int(answerBlocks.size()), ANSWER_SLOTS);
  for (int i = 0; i < slots; ++i) {
    const SavedSlot& slot = answerBlocks[i];
    // A row of "cat" (hint) and "dog" (placed by hand) is saved as "cat" and an empty slot,
    // keeping each hint at its own position.
    SetAnswerSlot(i, slot.isHint ? slot.emojiName : std::string());  // hand-placed tiles are not kept
  }
  Commit();
}

void Global::ResetAnswer() {
  EnsureLoaded();
  for (int k = 0; k < ANSWER_SLOTS; ++k) SetAnswerSlot(k, {});
  Commit();
}

// ResetAnswer() followed by SaveData() would commit twice, and a kill in between would leave the
// answer cleared but the level not advanced. The caller must have raised levelNumber already.
void Global::SaveLevelEnd() {
  EnsureLoaded();
  for (int k = 0; k < ANSWER_SLOTS; ++k) SetAnswerSlot(k, {});
  SaveData();  // writes the counters and commits the answer with them
}

void Global::SaveSettings() {
  EnsureLoaded();
  WriteInt("sounds", sounds ? 1 : 0);
  Commit();
}

int Global::getStageStartNumber() {
  EnsureLoaded();
  // Stage 0 gives 0 and stage 2 gives 200.
  return stageNumber * MAXLEVELS_FOR_STAGE;
}

qe::Node* Global::Clear(qe::Node* node) {
  if (!node) return nullptr;
  // Both loops below take child 0 until none is left, so they end only because the child leaves
  // its parent at once; a deferred destroy would loop forever.
  if (qe::Scene* scene = node->scene()) {
    while (node->childCount() > 0) scene->DestroyImmediate(node->child(0));
    return node;
  }
  // Outside a scene no callbacks are owed: moving the children under a node that
  // is then freed deletes them.
  qe::Node bin("bin");
  while (node->childCount() > 0) node->child(0)->SetParent(&bin);
  return node;
}

void Global::CheckFreeCoins() {
  EnsureLoaded();
  Moment current = now();
  // The stored moment is when the next gift falls due. A gift offered at 09:00 moves it to 21:00,
  // and calls before then return here. With nothing stored, the load sets it to the current time,
  // so the first check offers a gift.
  if (lastDate > current) return;
  lastDate = current + std::chrono::hours(GIFT_HOURS);
  WriteString("dateTime", EncodeMoment(lastDate));
  Commit();  // before the offer: quitting without taking the gift forfeits it
  ShowGiftPopup(5 * qe::Random::Shared().Range(2, 6));
}

void Global::AdCoinsOnyesAction(int coinGift) { CreditCoins(coinGift, CoinReason::Gift); }

const char* CoinReasonName(CoinReason reason) {
  switch (reason) {
    case CoinReason::Level: return "level";
    case CoinReason::Wheel: return "wheel";
    case CoinReason::Gift: return "gift";
    case CoinReason::Share: return "share";
    case CoinReason::Video: return "video";
    case CoinReason::Hint: return "hint";
    case CoinReason::Solve: return "solve";
    case CoinReason::Match: return "match";
  }
  // Reached only by a value outside the enum. Without a default case, compilers can warn when a
  // new reason is not named above.
  return "unknown";
}

namespace {
// Calling an empty std::function throws, so an uninstalled hook is logged instead; the coins are
// already saved by then.
void TellBackend(const std::function<void(int, CoinReason)>& call, int amount, CoinReason reason) {
  if (call)
    call(amount, reason);
  else
    qe::LogInfo(std::string("Global: no backend; ") + CoinReasonName(reason) + " " + std::to_string(amount) +
                " coins kept on this device");
}
}  // namespace

// Zero and negative amounts are ignored, so a credit can never lower the balance. Near the limit
// the sum is held: 999,999,990 plus 20 becomes 999,999,999.
void Global::CreditCoins(int amount, CoinReason reason) {
  EnsureLoaded();
  if (amount <= 0) return;
  coins = StoredRanges::Add(coins, amount, 0, MAX_COINS);
  SaveData();
  TellBackend(hooks.backendAddCoins, amount, reason);
}

bool Global::SpendCoins(int amount, CoinReason reason) {
  EnsureLoaded();
  // The whole balance may be spent: with 20 coins, 20 succeeds and leaves 0, while 21 fails.
  // Refusing negative amounts matters as well, since subtracting one would add coins.
  if (amount <= 0 || coins < amount) return false;
  coins -= amount;
  SaveData();
  TellBackend(hooks.backendRemoveCoins, amount, reason);
  return true;
}

