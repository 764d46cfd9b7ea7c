/*
 * Drives the multiplayer statistics screen, which can be opened from the menu or from the match
 * results. ActivateMe records where the player came from, OnEnable fills the figures from the
 * preferences, Launcher and LeaderboardManager, and CloseStats uses the record to choose the
 * screen and background to return to. The leaderboard callback is registered on enabling and
 * removed on closing.
 */
#include "multiplayer/MultiplayerStats.h"

#include "Prefs.h"
#include "PuzzleRef.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Platform.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "multiplayer/Launcher.h"
#include "multiplayer/MultiplayerGameManager.h"
#include "puzzle/GameMnager.h"
#include "services/AnalyticsManager.h"
#include "services/LeaderboardManager.h"
#include "shell/GenaricPopup.h"
#include "shell/MenuManager.h"
#include "shell/PopupCommon.h"
#include "shell/SoundManager.h"

MultiplayerStats* MultiplayerStats::instance = nullptr;

namespace {
// Ranks count from 1, so zero or a negative number means that there is none to show.
std::string RankText(int rank) { return rank > 0 ? std::to_string(rank) : "N/A"; }
}  // namespace

void MultiplayerStats::Awake() { Setinstance(); }

void MultiplayerStats::OnDestroy() {
  if (instance == this) instance = nullptr;
}

void MultiplayerStats::Setinstance() { instance = this; }

void MultiplayerStats::OnEnable() {
  // The back key takes the same path as closing the screen, so the callback is removed and the
  // previous screen returns either way.
  if (MenuManager::instance)
    MenuManager::instance->PushButton([this] { CloseStats(); }, node());
  if (qe::Node* header = popup::HeaderNode()) header->SetActive(false);
  // The rank arrives with the next multiplayer score load; until then the
  // last known one stands.
  LeaderboardManager::Get().loadScores([this] {
    // The rank is read when the callback runs, not when it is registered, so the label gets the
    // newly loaded value.
    if (globalRank) globalRank->text = RankText(LeaderboardManager::Get().PlayerRank());
  });
  // The game's shared background is replaced while this screen is up; CloseStats calls
  // SetMenuImage or SetMultiplayerImage to change it again.
  if (GameMnager* gm = Puzzle(); gm && gm->gameBgImage) gm->gameBgImage->sprite = myBgsprite;
  Refresh();
  if (EditButton) EditButton->SetActive(prefs::Get("playerCredentials") != "FBLogin");
  int won = prefs::GetInt("totalGamesWon_multiplayer", 0);
  int played = prefs::GetInt("totalGamesplayed_multiplayer", 0);
  if (ownMatches) ownMatches->text = std::to_string(won);
  // Losses are not stored but derived: 10 played and 4 won shows 6.
  if (lostMatches) lostMatches->text = std::to_string(played - won);
  if (globalRank) globalRank->text = RankText(LeaderboardManager::Get().PlayerRank());
}

void MultiplayerStats::Refresh() {
  if (Launcher* l = Launcher::instance) {
    if (playerImage) playerImage->sprite = l->playerSprite;
    if (playerName) playerName->text = l->player_Name;
  }
}

void MultiplayerStats::ActivateMe(bool _fromMenu) {
  node()->SetActive(true);
  // OnEnable does not read fromMenu, so it may be set after activation. The value stays set after
  // closing, and MultiplayerGameOver::OnEnable reads it to decide whether to hide the coin bar and
  // the other players' rows.
  fromMenu = _fromMenu;
}

void MultiplayerStats::CloseStats() {
  // The back entry is removed before another screen is brought up, so this screen's handler is not
  // left above whatever that one pushes.
  if (MenuManager::instance) MenuManager::instance->PopButton(node());
  LeaderboardManager::Get().removeCallback();
  if (fromMenu) {
    if (MenuManager::instance && MenuManager::instance->mainMenu) MenuManager::instance->mainMenu->SetActive(true);
    if (GameMnager* gm = Puzzle()) gm->SetMenuImage();
  } else {
    if (MultiplayerGameManager::Instance) MultiplayerGameManager::Instance->resultscreeOn();
    if (GameMnager* gm = Puzzle()) gm->SetMultiplayerImage();
  }
  node()->SetActive(false);
}

void MultiplayerStats::ShowLB() {
  // Logged ahead of the network check, so attempts made offline count too.
  AnalyticsManager::LogMPEvent("Stats_MP_ShowLB", 1);
  if (!qe::Platform::Get().IsNetworkReachable()) {
    if (GenaricPopup::instance) GenaricPopup::instance->setPopUp(GenaricPopup::kNetworkTitle, GenaricPopup::kNetworkMessage);
    if (SoundManager::instance) SoundManager::instance->PlayClip(SoundManager::instance->transactionFailClip);
    return;
  }
  LeaderboardManager::Get().ShowLeaderboard();
}

void MultiplayerStats::ShowAchievements() {
  AnalyticsManager::LogMPEvent("Stats_MP_ShowAchievements", 1);
  // Offline, the player gets the network popup and the failure sound, and the achievements call is
  // not made.
  if (!qe::Platform::Get().IsNetworkReachable()) {
    if (GenaricPopup::instance) GenaricPopup::instance->setPopUp(GenaricPopup::kNetworkTitle, GenaricPopup::kNetworkMessage);
    if (SoundManager::instance) SoundManager::instance->PlayClip(SoundManager::instance->transactionFailClip);
    return;
  }
  LeaderboardManager::Get().ShowAchievement();
}
