// The Global Challenge in the driver's `state` report: the connection and room,
// the match clock and marker, every player object on this device, and the
// multiplayer popup.
#include "MultiplayerReport.h"

#include "engine/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "multiplayer/Launcher.h"
#include "multiplayer/MultiplayerGameManager.h"
#include "multiplayer/MultiplayerGameOver.h"
#include "multiplayer/MultiplayerPopup.h"
#include "multiplayer/PlayerManager.h"
#include "multiplayer/PlayerUi.h"
#include "puzzle/GameMnager.h"
#include "services/RoomClient.h"
#include "shell/MenuManager.h"

namespace mp {

namespace {

// Gives JSON null outside a room, so a reader can tell that from a room with no players. The
// braces below become an object because each entry is a pair that starts with a string.
nlohmann::json Room(const RoomClient* c) {
  if (!c || !c->InRoom()) return nullptr;
  return {{"id", c->RoomId()}, {"players", c->PlayerCount()}, {"open", c->IsOpen()}, {"master", c->IsMasterClient()},
          {"actor", c->LocalActor()}};
}

// Without a match manager the list is empty, not null, so a reader can loop over it either way.
nlohmann::json Players(const MultiplayerGameManager* mgm) {
  nlohmann::json out = nlohmann::json::array();
  if (!mgm) return out;
  for (PlayerManager* p : mgm->Players()) {
    nlohmann::json solves = nlohmann::json::array();
    for (double t : p->solveTimes) solves.push_back(t);
    out.push_back({{"name", p->playerName}, {"myRank", p->myRank}, {"level", p->level}, {"bot", p->amIDummy},
                   {"mine", p->isMine}, {"view", p->viewId}, {"myimage", p->myimage}, {"picture", p->ProfilePicture},
                   {"created", p->createdAt}, {"solves", solves}});
  }
  return out;
}

// What the four waiting slots show, and whether each shows the robot badge.
nlohmann::json Slots(const MultiplayerGameManager* mgm) {
  nlohmann::json out = nlohmann::json::array();
  if (!mgm) return out;
  for (qe::Node* n : mgm->findingplayersUi) {
    auto* ui = n ? n->GetComponent<PlayerUi>() : nullptr;
    // Null nodes and nodes without a PlayerUi are skipped, so a position in the output matches the
    // slot's number only while none are missing.
    if (!ui) continue;
    // Reads what the widgets hold, whether or not the search screen is visible: activeSelf looks
    // at the badge's own switch and ignores its parents.
    out.push_back({{"name", ui->Name ? ui->Name->text : ""},
                   {"picture", ui->myimage ? ui->myimage->sprite : ""},
                   {"badge", ui->botBadge && ui->botBadge->activeSelf()}});
  }
  return out;
}

// The rows the result screen shows, in ranking order.
nlohmann::json Results() {
  nlohmann::json out = nlohmann::json::array();
  auto* go = MultiplayerGameOver::instace;
  // The shape of the answer depends on this test: an empty array while the screen is hidden,
  // otherwise an object with rows and coins.
  if (!go || !go->node()->activeInHierarchy()) return out;
  for (qe::Node* row : go->ResultPlayers) {
    // A row that is switched off holds no player of this result, so the array can be shorter than
    // ResultPlayers.
    if (!row || !row->activeSelf()) continue;
    // Looks a label up by its node name and falls back to an empty string, so renaming a node in
    // BuildRow would silently blank its field here.
    auto text = [row](const char* name) {
      qe::Node* n = row->Find(name);
      auto* t = n ? n->GetComponent<qe::Text>() : nullptr;
      return t ? t->text : std::string();
    };
    qe::Node* badge = row->Find("botBadge");
    out.push_back({{"name", text("name")}, {"solved", text("solved")}, {"bot", badge && badge->activeSelf()}});
  }
  nlohmann::json coins = nullptr;
  // Coins are the label's text, such as "50", and not a number; they stay null while the coin bar
  // is off.
  if (go->CoinsBar && go->CoinsBar->activeSelf() && go->coinsEarnedText) coins = go->coinsEarnedText->text;
  return {{"rows", out}, {"coins", coins}};
}

}  // namespace

// Collects the pieces above into one object that has the same keys at any time, even before the
// multiplayer objects exist. Each pointer is tested before use, and a missing one gives false, 0,
// an empty string, an empty list or null, depending on the field.
nlohmann::json MultiplayerReport() {
  auto* mgm = MultiplayerGameManager::Instance;
  auto* c = RoomClient::instance;
  auto* l = Launcher::instance;
  nlohmann::json levels = nlohmann::json::array();
  GameMnager* gm = GameMnager::instance;
  // The puzzle controller may not have set its instance yet, so it is then reached through the
  // menu's game panel, where its level list can already be read.
  if (!gm && MenuManager::instance && MenuManager::instance->gamePanel) gm = MenuManager::instance->gamePanel->GetComponent<GameMnager>();
  if (gm)
    for (int n : gm->multiplayerLevels) levels.push_back(n);
  // Null means that no result has come from the server, which differs from a result with won false
  // and 0 coins.
  nlohmann::json server = nullptr;
  if (mgm && mgm->haveServerResult)
    server = {{"match", mgm->serverResult.match}, {"won", mgm->serverResult.won}, {"coins", mgm->serverResult.coins}};
  return {{"connected", c && c->IsConnected()},
          {"room", Room(c)},
          {"isMultiplayer", mgm && mgm->isMultiplayer},
          {"Ranks", mgm ? mgm->Ranks : 0},
          {"timerText", mgm && mgm->timerText ? mgm->timerText->text : ""},
          {"players", Players(mgm)},
          {"slots", Slots(mgm)},
          {"botGame", mgm && mgm->botGame},
          {"levels", levels},
          {"NetworkPopup", l && l->NetworkPopup},
          {"fromHome", l && l->fromHome},
          {"continueWins", mgm ? mgm->continueWins : 0},
          {"serverResult", server},
          {"playerId", c ? std::to_string(c->PlayerAccount()) : ""},
          {"results", Results()}};
}

// Appends one entry to the caller's array and leaves it untouched when the popup is absent or not
// showing.
void ReportMultiplayerPopup(nlohmann::json& popups) {
  auto* p = MultiplayerPopup::instance;
  if (!p || !p->Showing()) return;
  nlohmann::json buttons = nlohmann::json::array();
  std::vector<qe::Button*> all;
  p->popup->GetComponentsInChildren(all, false);
  for (qe::Button* b : all) {
    // The caption is the first Text found under the button; a button without one is still listed,
    // with an empty label.
    auto* label = b->node()->GetComponentInChildren<qe::Text>();
    buttons.push_back({{"name", b->node()->name()}, {"label", label ? label->text : ""}, {"interactable", b->IsInteractable()}});
  }
  popups.push_back({{"class", "MultiplayerPopup"},
                    {"title", p->popupTitleText ? p->popupTitleText->text : ""},
                    {"texts", nlohmann::json::array({p->popupText ? p->popupText->text : ""})},
                    {"buttons", buttons}});
}

}  // namespace mp
