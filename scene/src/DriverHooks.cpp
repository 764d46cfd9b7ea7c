/*
 * Turns the running game into a JSON snapshot and finds the node a named target stands for.
 * GameStateReport gathers small readers that look at live singletons and store nothing between
 * calls; a missing controller gives null or 0 instead of ending the report. GameTarget goes from a
 * kind and an index to a node, and explains a miss through its string argument.
 */
#include "scene/DriverHooks.h"

#include "MenuDriver.h"
#include "MultiplayerReport.h"
#include "PopupsReport.h"
#include "ScreenBuilders.h"

#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "progress/Global.h"
#include "puzzle/GameMnager.h"
#include "puzzle/ItemEmoji.h"
#include "rewards/Wheel.h"
#include "services/BackendManager.h"
#include "services/LeaderboardManager.h"
#include "screens/AchievementScreen.h"
#include "screens/LeaderboardScreen.h"
#include "shell/MenuManager.h"
#include "shell/PopupScript.h"

namespace {

// nlohmann::json makes an object of a braced list when its elements are pairs starting with a
// string; one bare value here would turn the result into an array.
nlohmann::json GlobalFields() {
  return {{"coins", Global::coins},
          {"levelNumber", Global::levelNumber},
          {"stageNumber", Global::stageNumber},
          {"stageStars", Global::stageStars},
          {"stageCompleteCount", Global::stageCompleteCount},
          {"stageUnloacked", Global::stageUnloacked},
          {"sounds", Global::sounds},
          {"gameLaunchCount", Global::gameLaunchCount},
          {"AnsStage", Global::AnsStage},
          {"answerStrings", Global::answerStrings},
          {"answerHints", Global::answerHints},
          {"coinsEarned", Global::coinsEarned},
          {"currentLevelStars", Global::currentLevelStars},
          {"prevLevelStars", Global::prevLevelStars},
          {"retryLevel", Global::retryLevel}};
}

nlohmann::json ButtonState(qe::Button* b) {
  if (!b) return nullptr;
  return {{"visible", b->node()->activeInHierarchy()}, {"interactable", b->IsInteractable()}};
}

// Tests that the controller exists, not that its panel shows, so a hidden board still reports its
// fields.
nlohmann::json GameFields(GameMnager* gm) {
  if (!gm) return nullptr;
  nlohmann::json slots = nlohmann::json::array(), pool = nlohmann::json::array();
  // Empty slots stay in as null, so positions match the indexes GameTarget takes: three slots with
  // a tile in the second give [null, name, null].
  for (const auto& b : gm->answerBlocks) slots.push_back(b.item ? nlohmann::json(b.item->itemName) : nullptr);
  if (gm->optionsContainer)
    for (const auto& h : gm->optionsContainer->children()) {
      // childCount is asked first, since an empty holder has no child(0).
      auto* item = h->childCount() ? h->child(0)->GetComponent<ItemEmoji>() : nullptr;
      pool.push_back(item ? nlohmann::json(item->itemName) : nullptr);
    }
  return {{"gameType", gm->gameType},
          {"question", gm->question},
          {"levelFile", gm->levelFileNumber},
          {"slots", slots},
          {"pool", pool},
          {"time", gm->time},
          {"isGameOver", gm->isGameOver},
          {"isPaused", gm->isPaused},
          {"mWrongMove", gm->mWrongMove},
          {"moves", gm->moves},
          {"hint1Button", ButtonState(gm->hint1Button)},
          {"hint1AdButton", ButtonState(gm->hint1AdButton)},
          {"hintSolveButton", ButtonState(gm->hintSolveButton)},
          {"askButton", ButtonState(gm->askButton)}};
}

}  // namespace

void ReportSharePopups(nlohmann::json& popups);  // ShareBuilder.cpp

namespace {
// The prize wheel while its popup shows: at rest or turning, and whether a
// free spin can be started now.
nlohmann::json WheelFields() {
  Wheel* w = Wheel::instance;
  if (!w || !w->node()->activeInHierarchy()) return nullptr;
  const bool canSpin = w->spinbutton && w->spinbutton->node()->activeInHierarchy() && w->spinbutton->IsInteractable();
  return {{"atRest", w->spinWheel}, {"canSpin", canSpin}};
}

// The glue's state, and what its two screens show while they are open.
nlohmann::json GameServicesFields() {
  nlohmann::json j = LeaderboardManager::Get().Report();
  LeaderboardScreen* lb = LeaderboardScreen::instance;
  // A default json is null, so the key stays present while the screen is closed.
  j["leaderboardScreen"] = lb && lb->node()->activeInHierarchy() ? lb->Report() : nlohmann::json();
  AchievementScreen* as = AchievementScreen::instance;
  j["achievementScreen"] = as && as->node()->activeInHierarchy() ? as->Report() : nlohmann::json();
  return j;
}
}  // namespace

// The short messages showing now (PopupScript toasts), oldest first.
static nlohmann::json Toasts(qe::Scene& scene) {
  // Starts as an array, so that no toasts gives [] and not null.
  nlohmann::json out = nlohmann::json::array();
  if (qe::Node* container = scene.Find(PopupScript::kContainer, true))
    for (const auto& t : container->children())
      if (auto* toast = t->GetComponent<PopupScript>(); toast && t->activeInHierarchy() && toast->popupText)
        out.push_back(toast->popupText->text);
  return out;
}

nlohmann::json GameStateReport(qe::Scene& scene) {
  MenuManager* mm = MenuManager::instance;
  nlohmann::json panels = nlohmann::json::array();
  // A direct child of Canvas counts as a panel when it is switched on and carries an Image itself;
  // nodes without one drop out.
  if (qe::Node* canvas = scene.root()->Find("Canvas"))
    for (const auto& p : canvas->children())
      if (p->activeSelf() && p->GetComponent<qe::Image>() != nullptr) panels.push_back(p->name());
  // Looked up from the game panel's node, since the loop above sees only direct children of
  // Canvas.
  if (GameMnager::instance)
    for (const char* name : {"pausePanel", "GameOver"})
      if (qe::Node* n = GameMnager::instance->node()->Find(name); n && n->activeInHierarchy())
        panels.push_back(name);
  // The next three calls extend this list in place, so they have to run before it goes into the
  // result.
  nlohmann::json visible = popups::VisiblePopups();
  menu::ReportFestivePopup(visible);
  ReportSharePopups(visible);
  mp::ReportMultiplayerPopup(visible);
  return {{"gameState", mm ? int(mm->gameState) : 0},
          {"global", GlobalFields()},
          {"game", GameFields(GameMnager::instance)},
          {"popups", visible},
          {"wheel", WheelFields()},
          {"backStack", mm ? int(mm->stackbuttons.size()) : 0},
          {"backend", BackendManager::Get().Report()},
          {"gameServices", GameServicesFields()},
          {"multiplayer", mp::MultiplayerReport()},
          {"social", SocialReport()},
          {"toasts", Toasts(scene)},
          {"panels", panels}};
}

// Indexes count from 0. With six holders pool:5 is the last, and pool:6 returns null with why set
// to "pool:6: the pool has 6 holders". A found pool or slot target leaves why untouched.
qe::Node* GameTarget(const std::string& kind, int index, std::string& why) {
  // Comes before the board test, so a stage can be targeted while no board shows.
  if (kind == "stage") return menu::StageTarget(index, why);
  GameMnager* gm = GameMnager::instance;
  if (!gm || !gm->node()->activeInHierarchy()) {
    why = kind + ":" + std::to_string(index) + ": no board is showing";
    return nullptr;
  }
  if (kind == "pool") {
    // A missing container counts as 0 holders; the tests run left to right, so child() gets an
    // index in range.
    if (!gm->optionsContainer || index < 0 || index >= gm->optionsContainer->childCount()) {
      why = "pool:" + std::to_string(index) + ": the pool has " +
            std::to_string(gm->optionsContainer ? gm->optionsContainer->childCount() : 0) + " holders";
      return nullptr;
    }
    qe::Node* holder = gm->optionsContainer->child(index);
    // An empty holder stands for itself, so the place can still be targeted after its tile has
    // left.
    return holder->childCount() ? holder->child(0) : holder;
  }
  if (kind == "slot") {
    if (index < 0 || index >= int(gm->answerBlocks.size())) {
      why = "slot:" + std::to_string(index) + ": the row has " + std::to_string(gm->answerBlocks.size()) + " slots";
      return nullptr;
    }
    const AnswerBlock& b = gm->answerBlocks[index];
    // A filled slot answers with its tile, an empty one with blockTrans.
    return b.item ? b.item->node() : b.blockTrans;
  }
  why = "unknown target kind '" + kind + "' (pool:N, slot:N, stage:N)";
  return nullptr;
}
