/*
 * Drives a match from its start signal to the result screen and the way home. GameStartStart arms
 * the clock; Update counts it down and hands over to MatchOver when the time or the opponents run
 * out, or to an error popup when the own player is gone. Player objects come from
 * playerInstatiate, Spawn and CreateBot, and Players() gathers them afresh by tag. isMultiplayer
 * marks a running match, and Update also rests while Launcher's NetworkPopup is down.
 */
#include "multiplayer/MultiplayerGameManager.h"

#include <algorithm>
#include <cmath>

#include "Prefs.h"
#include "PuzzleRef.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Platform.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/ui/Text.h"
#include "multiplayer/Launcher.h"
#include "multiplayer/MatchRules.h"
#include "multiplayer/MultiplayerGameOver.h"
#include "multiplayer/MultiplayerPopup.h"
#include "multiplayer/MultiplayerStats.h"
#include "multiplayer/PlayerManager.h"
#include "progress/Global.h"
#include "puzzle/GameMnager.h"
#include "services/AnalyticsManager.h"
#include "services/LeaderboardManager.h"
#include "shell/MenuManager.h"
#include "shell/SoundManager.h"

MultiplayerGameManager* MultiplayerGameManager::Instance = nullptr;

namespace {
RoomClient* Client() { return RoomClient::instance; }
Launcher* L() { return Launcher::instance; }
}  // namespace

void MultiplayerGameManager::Awake() {
  Ranks = 4;
  Instance = this;
  if (resultScreen) resultScreen->SetActive(false);
}

void MultiplayerGameManager::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

double MultiplayerGameManager::Since() const { return scene()->clock().realtimeSinceStartup(); }
int MultiplayerGameManager::StoredInt(const char* key, int def) const { return prefs::GetInt(key, def); }
void MultiplayerGameManager::StoreInt(const char* key, int v) { prefs::SetInt(key, v); }

void MultiplayerGameManager::GameStartStart() {
  // The tween that happened to have id 2 is not paused: no animation of the menu
  // needs to stop when a match starts here.
  TimeDiff = 110;
  alaram = true;
  isMultiplayer = true;
  haveServerResult = false;
  lastShownSeconds = -1;
  // Despite its name this is the end moment in whole seconds since startup, not a remainder: a
  // match started at 40.7 s stores 40 + 110 = 150.
  remainingSeconds = int(Since()) + 110;
  // Counted at the start, so a match that is left early still counts as played.
  StoreInt("totalGamesplayed_multiplayer", StoredInt("totalGamesplayed_multiplayer", 0) + 1);
  prefs::Save();
  if (GameMnager* gm = Puzzle()) gm->isMultiplayer = true;
}

// Only raises a flag on the own player; counting the solve and passing it on is left to
// PlayerManager.
void MultiplayerGameManager::levelup() {
  if (!playerlocal) return;
  if (auto* pm = playerlocal->GetComponent<PlayerManager>()) pm->isRightAnswer = true;
}

void MultiplayerGameManager::playerInstatiate() {
  if (!Client() || !Client()->IsConnected()) {
    if (L()) L()->Connect();
    return;
  }
  if (!playerPrefab) return qe::LogError("match: no player template");
  // A repeated join event must not give this device a second player of its own.
  if (PlayerManager::LocalPlayerInstance) return;
  qe::Node* copy = scene()->Instantiate(playerPrefab, playersRoot);
  auto* pm = copy->GetComponent<PlayerManager>();
  // Set before SetActive, so that code run on activation already sees whose player this is.
  pm->isMine = true;
  copy->SetActive(true);
  playerlocal = copy;
  // The view number may come back after this player has gone, so pm is compared with
  // LocalPlayerInstance before anything is written through it.
  Client()->Instantiate(playerPrefab->name(), [pm](int view) {
    if (PlayerManager::LocalPlayerInstance == pm) pm->viewId = view;
  });
}

std::vector<PlayerManager*> MultiplayerGameManager::Players() const {
  std::vector<PlayerManager*> out;
  // Nodes already destroyed are skipped, so that a player who has left no longer counts as an
  // opponent in Update.
  for (qe::Node* n : scene()->FindWithTag("Player"))
    if (!n->destroyed())
      if (auto* pm = n->GetComponent<PlayerManager>()) out.push_back(pm);
  return out;
}

void MultiplayerGameManager::Spawn(const RoomClient::View& v) {
  if (!playerPrefab || v.prefab != playerPrefab->name()) return;
  qe::Node* copy = scene()->Instantiate(playerPrefab, playersRoot);
  auto* pm = copy->GetComponent<PlayerManager>();
  pm->viewId = v.view;
  // The state goes in before activation, so the copy has its name and progress from the start.
  pm->ApplyState(v.state);
  copy->SetActive(true);
}

void MultiplayerGameManager::Despawn(int view) {
  for (PlayerManager* pm : Players()) {
    // Bots are told apart by their flag, because CreateBot gives them no view number to compare.
    if (pm->amIDummy || pm->viewId != view) continue;
    // If the match is still running, Update then finds no own player and shows the network error
    // instead of a ranking.
    if (pm->node() == playerlocal) playerlocal = nullptr;
    if (pm->_uiGo) scene()->Destroy(pm->_uiGo);
    scene()->Destroy(pm->node());
  }
}

void MultiplayerGameManager::ViewState(int view, const RoomViewState& s) {
  // The own player is left out because this device writes its state; an echo from the service must
  // not overwrite newer progress.
  for (PlayerManager* pm : Players())
    if (!pm->amIDummy && !pm->isMine && pm->viewId == view) pm->ApplyState(s);
}

void MultiplayerGameManager::MatchResult(const RoomClient::MatchOutcome& m) {
  // The server's outcome is only stored and logged here. The result screen and the win counters
  // follow the local ranking in MatchOver.
  serverResult = m;
  haveServerResult = true;
  qe::LogInfo("match " + m.match + ": the server counts " + (m.won ? "a win, " + std::to_string(m.coins) + " coins" : "no win"));
}

void MultiplayerGameManager::Update() {
  if (!isMultiplayer || !L() || !L()->NetworkPopup) return;
  std::vector<PlayerManager*> players = Players();
  // With an end moment of 150 and 95.2 s on the clock, 150 - 95 leaves 55. The max holds the value
  // at 0 when a frame comes late.
  int remaining = std::max(0, remainingSeconds - int(Since()));
  TimeDiff = remaining;
  // The match goes on only while all four hold, so it ends before the clock does when the last
  // opponent leaves.
  if (remaining > 0 && Ranks > 1 && players.size() > 1 && playerlocal) {
    if (timerText && remaining != lastShownSeconds) timerText->text = MatchRules::ClockText(remaining);
    lastShownSeconds = remaining;
    // alaram lets this block run once per match. The sound needs exactly 10 s left; if a stall
    // brings the first entry at 8, it is skipped and only the pulse of the timer starts.
    if (remaining <= 10 && alaram) {
      alaram = false;
      if (remaining == 10 && SoundManager::instance) SoundManager::instance->PlayClip(L()->coundown);
      if (timerText && timerText->node()->parent())
        scene()->tweens().Scale(timerText->node()->parent(), {1.1f, 1.1f}, 0.8f).SetLoops(13, qe::LoopType::PingPong);
    }
    return;
  }
  if (!playerlocal) {
    if (SoundManager::instance) SoundManager::instance->StopClip(L()->coundown);
    // Lowered so that Update does not open the popup again in the next frame, since isMultiplayer
    // stays up until Ok is pressed.
    L()->NetworkPopup = false;
    ShowMatchPopup(Launcher::kNetworkErrorTitle, Launcher::kNetworkErrorText);
    return;
  }
  MatchOver(players);
}

void MultiplayerGameManager::ShowMatchPopup(const std::string& title, const std::string& text) {
  if (!MultiplayerPopup::instance) return;
  MultiplayerPopup::instance->setPopUpOk(title, text, [this] {
    isMultiplayer = false;
    Home();
    if (L() && L()->progressLabel) L()->progressLabel->SetActive(false);
    if (L() && L()->_controlPanel) L()->_controlPanel->SetActive(true);
  }, 200, "Ok", false);
}

void MultiplayerGameManager::MatchOver(const std::vector<PlayerManager*>& players) {
  // Lowered first, because Update would otherwise end the same match again in the next frame.
  isMultiplayer = false;
  if (GameMnager* gm = Puzzle()) gm->isMultiplayer = false;
  if (SoundManager::instance) SoundManager::instance->StopClip(L()->coundown);
  auto played = scene()->clock().Now() - L()->multiplayerplayedTime;
  AnalyticsManager::LogMultiplayerPlayTime(float(std::chrono::duration_cast<std::chrono::minutes>(played).count()));
  // From here on a lost connection no longer matters to the player, and fromHome keeps
  // Launcher::OnDisconnected from covering the result with its popup.
  L()->fromHome = true;
  if (MultiplayerStats::instance) MultiplayerStats::instance->fromMenu = true;
  if (MenuManager::instance && MenuManager::instance->gamePanel) MenuManager::instance->gamePanel->SetActive(false);
  if (GameMnager* gm = Puzzle()) gm->SetMultiplayerImage();
  resultscreeOn();

  // solved and players share their indices, so the order from Ranking applies to players directly.
  // myRank holds the number of solved levels, not a place; local stays -1 when the own player is
  // not in the list.
  std::vector<int> solved;
  int local = -1;
  for (size_t i = 0; i < players.size(); ++i) {
    solved.push_back(players[i]->myRank);
    if (players[i]->node() == playerlocal) local = int(i);
  }
  std::vector<int> order = MatchRules::Ranking(solved, local);
  bool anyScore = std::any_of(solved.begin(), solved.end(), [](int s) { return s > 0; });
  if (anyScore) {
    if (SoundManager::instance) SoundManager::instance->PlayClip(L()->resultScreen);
    bool won = false;
    for (size_t j = 0; j < order.size(); ++j) {
      PlayerManager* p = players[order[j]];
      if (MultiplayerGameOver::instace)
        MultiplayerGameOver::instace->ShowRow(int(j), p->playerName, p->ProfilePicture, p->myRank, p->amIDummy);
      // The rest of the loop is for the own player in first place. Ranking puts it in front on a
      // shared top count, so with 6, 6 and 2 solved each of the two leading devices counts a win
      // for its own player.
      if (j != 0 || p->node() != playerlocal) continue;
      won = true;
      if (MultiplayerGameOver::instace) MultiplayerGameOver::instace->ShowResult(p->myRank);
      int wins = StoredInt("totalGamesWon_multiplayer", 0) + 1;
      StoreInt("totalGamesWon_multiplayer", wins);
      LeaderboardManager::Get().ReportScore(wins, LeaderboardManager::LeaderboardMultiplayerWins);
      // A win with fewer than five solved levels counts in the total but ends the streak and skips
      // the achievements: wins with 6, 4 and 7 solved leave continueWins at 1, 0 and 1.
      if (p->myRank >= 5) {
        StoreInt("totalGamesWon_multiplayer_10Coins", StoredInt("totalGamesWon_multiplayer_10Coins", 0) + 1);
        ++continueWins;
        CheckAchivements(continueWins);
      } else {
        continueWins = 0;
      }
    }
    // A lost match ends the streak too. One in which nobody scored never gets here and leaves it
    // as it is.
    if (!won) continueWins = 0;
    prefs::Save();
    if (botGame && Client()) Client()->BotResult(won);
    isMultiplayer = false;
    return;
  }
  // Nobody scored, so the result screen opened above is closed again. Below, one player or none
  // left is reported as a broken connection, and two or more as an idle match.
  resultscreeOff();
  if (botGame && Client()) Client()->BotResult(false);
  if (!(Client() ? Client()->Reachable() : qe::Platform::Get().IsNetworkReachable())) return;
  if (players.size() <= 1 && SoundManager::instance) SoundManager::instance->StopClip(L()->coundown);
  if (SoundManager::instance) SoundManager::instance->PlayClip(L()->Networkinterupt);
  L()->NetworkPopup = false;
  if (players.size() <= 1) ShowMatchPopup(Launcher::kNetworkErrorTitle, Launcher::kNetworkErrorText);
  else
    ShowMatchPopup("Idle Match",
                   "All players were idle in this match. No score has been achieved. You can start a new match from "
                   "the menu screen.");
}

void MultiplayerGameManager::CheckAchivements(int _continueWins) {
  // Read back from the stored counter, so the caller has to store the new win first. Each
  // threshold already passed is reported again: 12 wins send both the first-win and the ten-win
  // achievement.
  int wins = StoredInt("totalGamesWon_multiplayer", 0);
  auto& lb = LeaderboardManager::Get();
  if (wins > 0) lb.ReportAchievement(LeaderboardManager::AchievementMultiplayerWin1);
  if (wins > 9) lb.ReportAchievement(LeaderboardManager::AchievementMultiplayerWin10);
  if (wins >= 50) lb.ReportAchievement(LeaderboardManager::AchievementMultiplayerWin50);
  if (wins >= 200) lb.ReportAchievement(LeaderboardManager::AchievementMultiplayerWin200);
  if (_continueWins > 2) lb.ReportAchievement(LeaderboardManager::AchievementMultiplayerStreak3);
}

void MultiplayerGameManager::BotCreation() { StartSequence(CreateBot(), "CreateBot"); }

// Adds the bots one at a time with pauses, so the waiting slots fill gradually. The room can
// change during these waits, which is why its state is read again at the end.
qe::Sequence MultiplayerGameManager::CreateBot() {
  botGame = true;
  auto& rng = qe::Random::Shared();
  int n = rng.Range(1, 4);  // 1 to 3
  // The bots plus the own player: two bots give 3.
  Ranks = n + 1;
  // Copies, because each drawn entry is erased, so that no list entry is used twice in a match. An
  // empty list gives a bot no picture, or the name "Bot".
  std::vector<std::string> avatars = mysprites;
  std::vector<std::string> names = Global::mBotNameArray.customBotName;
  // Sized up front so that bots[b] can be filled after each pause; RemoveBot skips the slots that
  // are still null.
  bots.assign(n, nullptr);
  for (int b = 0; b < n; ++b) {
    int a = avatars.empty() ? -1 : rng.Range(0, int(avatars.size()));
    int m = names.empty() ? -1 : rng.Range(0, int(names.size()));
    qe::Node* copy = scene()->Instantiate(playerPrefab, playersRoot);
    auto* pm = copy->GetComponent<PlayerManager>();
    pm->amIDummy = true;
    copy->SetActive(true);
    bots[b] = copy;
    PlayerId id;
    id.myNumber = b + 1;
    id._playerSprite = a >= 0 ? avatars[a] : "";
    id._playerName = m >= 0 ? names[m] : "Bot";
    pm->YouAreDummy(id);
    if (a >= 0) avatars.erase(avatars.begin() + a);
    if (m >= 0) names.erase(names.begin() + m);
    co_await qe::Wait(rng.Range(1.0f, 2.5f));
  }
  co_await qe::Wait(5);
  // LoadData starts the bot match only for a player still alone in a connected room; in any other
  // case the bots are taken away again.
  if (Client() && Client()->IsConnected() && Client()->PlayerCount() == 1) {
    if (L()) L()->LoadData();
  } else {
    RemoveBot();
  }
}

void MultiplayerGameManager::RemoveBot() {
  botGame = false;
  for (qe::Node* b : bots)
    if (b) scene()->Destroy(b);
  bots.clear();
  if (Client() && Client()->IsMasterClient() && Client()->IsOpen() && L()) L()->Checkplayers();
}

void MultiplayerGameManager::Home() {
  CancelInvoke();
  if (SoundManager::instance && L()) SoundManager::instance->StopClip(L()->coundown);
  // Set ahead of the Disconnect at the end, which could otherwise bring up the network error on
  // the way to the menu.
  if (L()) L()->fromHome = true;
  if (GameMnager* gm = Puzzle()) gm->SetMenuImage();
  scene()->Guard("match: clearing the players", [this] { RemoveAllPlayers(); });
  if (MenuManager::instance && MenuManager::instance->gameState != GameState::MainMenu)
    MenuManager::instance->ChangeState(GameState::MainMenu);
  if (L() && L()->progressLabel) L()->progressLabel->SetActive(false);
  if (L() && L()->_controlPanel) L()->_controlPanel->SetActive(true);
  botGame = false;
  // A CreateBot still waiting would go on adding bots to the menu scene and write into the list
  // that was just emptied.
  StopSequence("CreateBot");
  if (Client()) Client()->Disconnect();
}

void MultiplayerGameManager::RemoveAllPlayers() {
  isMultiplayer = false;
  if (GameMnager* gm = Puzzle()) gm->isMultiplayer = false;
  if (resultScreen) resultScreen->SetActive(false);
  for (qe::Node* c : {resultPanel, winnersScreen})
    if (c)
      for (const auto& ch : c->children()) scene()->Destroy(ch.get());
  for (PlayerManager* pm : Players()) {
    if (pm == PlayerManager::LocalPlayerInstance && pm->_uiGo) scene()->Destroy(pm->_uiGo);
    if (pm->_uiGo) scene()->Destroy(pm->_uiGo);
    scene()->Destroy(pm->node());
  }
  // Both hold plain pointers to nodes destroyed above. levelup() and Update test playerlocal for
  // null, so it must not keep the old address.
  bots.clear();
  playerlocal = nullptr;
}

void MultiplayerGameManager::resultscreeOn() {
  if (resultScreen) resultScreen->SetActive(true);
}

void MultiplayerGameManager::resultscreeOff() {
  if (resultScreen) resultScreen->SetActive(false);
}
