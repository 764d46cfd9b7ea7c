// The Global Challenge in the game scene: the room client, the launcher and the
// match controller with their screens, wired to the main menu and puzzle play.
#include "MenuWidgets.h"
#include "MultiplayerParts.h"
#include "ScreenBuilders.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/ui/Button.h"
#include "multiplayer/Launcher.h"
#include "multiplayer/MultiplayerGameManager.h"
#include "multiplayer/MultiplayerStats.h"
#include "puzzle/GameMnager.h"
#include "services/BackendManager.h"
#include "services/RoomClient.h"
#include "shell/MenuManager.h"
#include "shell/SoundManager.h"

namespace {

std::vector<std::string> Avatars(const qe::Resources& resources) {
  std::vector<std::string> out;
  std::string why;
  if (auto j = resources.LoadJsonValue("Avatars/avatars", &why); j && j->contains("avatars"))
    for (const auto& name : (*j)["avatars"])
      if (name.is_string()) out.push_back("EmojisNew/" + name.get<std::string>());
  if (out.size() < 2) {
    qe::LogWarning("multiplayer: the avatar list is missing (" + why + "); two stand-ins are used");
    out = {"EmojisNew/grinning_face", "EmojisNew/smiling_face_with_sunglasses"};
  }
  return out;
}

void WireRoomEvents(RoomClient* client, MultiplayerGameManager* mgm) {
  client->onSpawned = [mgm](const RoomClient::View& v) { mgm->Spawn(v); };
  client->onDespawned = [mgm](int view) { mgm->Despawn(view); };
  client->onViewState = [mgm](int view, const RoomViewState& s) { mgm->ViewState(view, s); };
  client->onRanks = [mgm](int ranks) { mgm->Ranks = ranks; };
  client->onMatchResult = [mgm](const RoomClient::MatchOutcome& m) { mgm->MatchResult(m); };
  client->onWallet = [](const nlohmann::json& wallet) { BackendManager::Get().ServerBalance(wallet); };
}

}  // namespace

void BuildMultiplayer(qe::Scene& scene, qe::Node* canvas, const qe::Resources& resources, MenuManager* mm,
                      GameMnager* gm) {
  qe::Node* clientNode = canvas->AddChild("RoomClient");
  auto* client = clientNode->AddComponent<RoomClient>();
  // The controllers wake once every widget they use is wired.
  qe::Node* controller = canvas->AddChild("Launcher");
  controller->SetActive(false);
  auto* mgm = controller->AddComponent<MultiplayerGameManager>();
  auto* launcher = controller->AddComponent<Launcher>();
  mgm->mysprites = Avatars(resources);
  mgm->playersRoot = canvas->AddChild("Players");
  mp::BuildPlayerTemplates(controller, mgm);
  mp::BuildMatchHud(gm->node(), mgm);
  launcher->progressLabel = mp::BuildSearchScreen(canvas, launcher, mgm);
  mp::BuildResultScreen(canvas, launcher, mgm);
  mp::BuildStatsScreen(canvas, launcher);
  mp::BuildIdentity(canvas, launcher, mgm->mysprites);
  mp::BuildPopup(canvas);
  // The screens sit under the popup family and the coin header, which draw over
  // every screen; the multiplayer popup stays over everything.
  if (qe::Node* first = canvas->Find("PopupBigImage")) {
    for (const char* name : {"progressLabel", "MultiplayerGameOver", "MultiplayerStats", "emojiSelectPanel", "loginPopup"})
      if (qe::Node* n = canvas->Find(name)) n->SetSiblingIndex(first->siblingIndex());
  }
  launcher->_controlPanel = mm->mainMenu;
  launcher->start = SoundManager::Clip(resources, "matchStart");
  launcher->Networkinterupt = SoundManager::Clip(resources, "networkInterrupt");
  launcher->resultScreen = SoundManager::Clip(resources, "resultScreen");
  launcher->coundown = SoundManager::Clip(resources, "countdown");
  WireRoomEvents(client, mgm);

  mm->isMultiplayerMatch = [] { return MultiplayerGameManager::Instance && MultiplayerGameManager::Instance->isMultiplayer; };
  mm->multiplayerHome = [] {
    if (MultiplayerGameManager::Instance) MultiplayerGameManager::Instance->Home();
  };
  gm->onMatchLevelUp = [] {
    if (MultiplayerGameManager::Instance) MultiplayerGameManager::Instance->levelup();
  };
  // Without a connection to a room service in this build the button keeps its
  // "coming soon" note instead of a search that can only fail.
  if (qe::Node* button = canvas->FindDeep("multiplayerButton"); button && RoomClient::makeTransport)
    if (auto* b = button->GetComponent<qe::Button>())
      b->SetListeners({[] {
        if (Launcher::instance) Launcher::instance->Connect();
      }});
  if (qe::Node* button = canvas->FindDeep("multiplayerButton")) {
    // The statistics door sits beside the mode's button.
    qe::Button* stats = menu::IconButton(button->parent(), "multiplayerStatsButton", {128, 128}, "Art/UI/button_orange",
                                         "EmojisNew/bar_chart", "Stats");
    stats->node()->rect.anchoredPosition = button->rect.anchoredPosition + qe::Vec2{290, 0};
    stats->AddListener([] {
      if (MultiplayerStats::instance) MultiplayerStats::instance->ActivateMe(true);
    });
  }
  controller->SetActive(true);
}
