/*
 * Carries a player from the menu into a match. Connect checks the welcome note, the network and
 * the stored identity; StartSearch then connects to the room service, whose callbacks lead to
 * joining a random room or creating one. The player who starts a room waits ten seconds before
 * Checkplayers, which either has bots created or lets LoadData draw the levels and send
 * RemoveLoading, the call that starts the match. The flags isConnecting, NetworkPopup and fromHome
 * decide whether a service event is still acted on.
 */
#include "multiplayer/Launcher.h"

#include <chrono>

#include "Prefs.h"
#include "PuzzleRef.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Platform.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/ui/InputField.h"
#include "multiplayer/MatchRules.h"
#include "multiplayer/MultiplayerGameManager.h"
#include "multiplayer/MultiplayerPopup.h"
#include "multiplayer/MultiplayerStats.h"
#include "progress/MomentCodec.h"
#include "puzzle/FallingAnimation.h"
#include "puzzle/GameMnager.h"
#include "puzzle/Shake.h"
#include "services/AnalyticsManager.h"
#include "services/RoomClient.h"
#include "shell/MenuManager.h"
#include "shell/SoundManager.h"

Launcher* Launcher::instance = nullptr;

namespace {

RoomClient* Client() { return RoomClient::instance; }
MultiplayerGameManager* Match() { return MultiplayerGameManager::Instance; }


// The room client's own answer comes first; the platform's general network check serves only when
// there is no client.
bool Online() { return Client() ? Client()->Reachable() : qe::Platform::Get().IsNetworkReachable(); }

void Play(const qe::AudioClip& clip) {
  if (SoundManager::instance) SoundManager::instance->PlayClip(clip);
}

void Show(qe::Node* n, bool on) {
  if (n) n->SetActive(on);
}

void PopupOk(const std::string& title, const std::string& text, std::function<void()> yes, int height) {
  if (MultiplayerPopup::instance) MultiplayerPopup::instance->setPopUpOk(title, text, std::move(yes), height, "Ok", false);
}

}  // namespace

void Launcher::Awake() {
  _gameVersion = qe::Platform::Get().appVersion;
  if (multiplayerStats)
    if (auto* stats = multiplayerStats->GetComponent<MultiplayerStats>()) MultiplayerStats::instance = stats;
  auto now = scene()->clock().Now();
  // Two days back is beyond the 24 hours Connect allows, so a missing or undecodable stored time
  // brings up the welcome note on the first try.
  lastDate = now - std::chrono::hours(48);
  if (prefs::Has("MultiplayerdateTime")) {
    MomentCodec::Moment stored;
    if (MomentCodec::Decode(prefs::Get("MultiplayerdateTime"), stored)) lastDate = stored;
  }
  NetworkPopup = true;
  fromHome = false;
}

void Launcher::Start() {
  instance = this;
  Show(progressLabel, false);
  Show(_controlPanel, true);
  PreloadSpriteAndName();
  if (RoomClient* c = Client()) {
    c->onConnectedToMaster = [this] { OnConnectedToMaster(); };
    c->onDisconnected = [this](int) { OnDisconnected(); };
    c->onJoinRandomFailed = [this] { OnJoinRandomFailed(); };
    c->onJoinedRoom = [this] { OnJoinedRoom(); };
    c->onMasterClientSwitched = [this](int) { OnMasterClientSwitched(); };
    c->onCreateRoomFailed = [this] { OnCreateRoomFailed(); };
    c->onRpc = [this](const std::string& m, const nlohmann::json& a) { OnRpc(m, a); };
  }
}

void Launcher::OnDestroy() {
  if (instance == this) instance = nullptr;
}

void Launcher::PreloadSpriteAndName() {
  auto* mgm = Match();
  if (prefs::Has("Userid")) {
    auto n = MatchRules::AvatarNumber(prefs::Get("Userid"));
    // A guest id changes the picture only when its number lies inside mysprites: ING$12 needs at
    // least 13 entries. For any other id playerSprite stays as it was and just the name is read.
    if (mgm && n && *n >= 0 && *n < int(mgm->mysprites.size())) playerSprite = mgm->mysprites[*n];
    player_Name = prefs::Get("UserName");
  } else {
    if (mgm && !mgm->mysprites.empty()) playerSprite = mgm->mysprites[0];
    player_Name = "?";
  }
}

// goHome decides what Ok does. With false the action stays empty and the player remains where they
// are; with true Ok drops the match flag and goes home.
void Launcher::ShowNetworkError(bool goHome) {
  Play(Networkinterupt);
  std::function<void()> action;
  if (goHome)
    action = [this] {
      if (Match()) Match()->isMultiplayer = false;
      BackToMenu();
    };
  PopupOk(kNetworkErrorTitle, kNetworkErrorText, action, 200);
}

// The "Ok" of the error popups: back to the menu controls and home.
void Launcher::BackToMenu() {
  Show(progressLabel, false);
  Show(_controlPanel, true);
  if (Match()) Match()->Home();
}

void Launcher::Connect() {
  auto now = scene()->clock().Now();
  if (now - lastDate >= std::chrono::hours(24)) {
    if (MultiplayerPopup::instance)
      MultiplayerPopup::instance->setPopUpOk(
          "Ready?",
          "Welcome to Global Challenge (BETA) - multiplayer mode. \nThis is a timed mode, with no hints or clues. Use "
          "your emoji recognition skills to solve each level and beat your opponents.\n\nPlease mail " +
              supportEmail + " if you face any issues.",
          [this] { Connect(); }, 400, "Ok", false);
    // The time is stamped before the player confirms, so the Connect that Ok calls finds almost no
    // time passed and goes on to the checks below.
    lastDate = now;
    prefs::Set("MultiplayerdateTime", MomentCodec::Encode(now));
    prefs::Save();
    return;
  }
  // A new attempt arms the disconnect popup again, after playerEnd or an error switched it off,
  // and clears the fromHome left by Reconnect or by the end of a match.
  NetworkPopup = true;
  fromHome = false;
  if (!Online()) return ShowNetworkError(false);
  if (GameMnager* gm = Puzzle()) gm->gameType = "Multi";
  if (Match()) Match()->botGame = false;
  if (prefs::Has("playerCredentials") && prefs::Has("Userid")) {
    // Only a bare number is an old guest id: a social id keeps its own prefix.
    std::string id = prefs::Get("Userid");
    // A stored 12 becomes ING$12 and is written back once; from then on both strings are equal and
    // nothing is saved.
    std::string fixed = MatchRules::WithGuestPrefix(id);
    if (fixed != id) {
      prefs::Set("Userid", fixed);
      prefs::Save();
    }
    StartSearch();
  } else {
    Show(loginPopup, true);
  }
}

void Launcher::StartSearch() {
  isConnecting = true;
  Show(progressLabel, true);
  Show(_controlPanel, false);
  // The entry is filed under progressLabel so that RemoveLoading can take off the same one when
  // the match starts. Used during the search, it removes itself and ends the search through
  // playerEnd.
  if (MenuManager::instance)
    MenuManager::instance->PushButton([this] {
      if (MenuManager::instance) MenuManager::instance->PopButton(progressLabel);
      playerEnd();
    }, progressLabel);
  if (RoomClient* c = Client()) {
    c->guestName = prefs::Get("UserName");
    // An id without an avatar number, such as a social one, is sent with avatar 0.
    c->guestAvatar = MatchRules::AvatarNumber(prefs::Get("Userid")).value_or(0);
    // An existing connection goes straight to joining; otherwise OnConnectedToMaster carries on
    // after its random delay.
    if (c->IsConnected()) RandomJoinRoom();
    else c->Connect(_gameVersion);
  }
  if (GameMnager* gm = Puzzle()) gm->SetMultiplayerImage();
}

void Launcher::connectBySocial() {
  Show(loginPopup, false);
  prefs::Set("playerCredentials", "FBLogin");
  prefs::Save();
  PreloadSpriteAndName();
  Connect();
}

void Launcher::OnConnectedToMaster() {
  // StartSearch raises this flag and RandomJoinRoom lowers it once its request returns true; while
  // it is down a connection event starts no join.
  if (!isConnecting) return;
  // Devices that connect at the same moment mostly ask for a room at different seconds, so a later
  // one can find the room an earlier one made.
  int seconds = qe::Random::Shared().Range(1, 8);  // 1 to 7
  Invoke("RandomJoinRoom", seconds, [this] { RandomJoinRoom(); });
}

void Launcher::RandomJoinRoom() {
  if (Client() && Client()->JoinRandomRoom()) isConnecting = false;
}

// Finding no room is a normal step of the search, not an error: this player opens one and waits
// there for the others.
void Launcher::OnJoinRandomFailed() {
  if (Client()) Client()->CreateRoom(MaxPlayersPerRoom, kPlayerTtlMs);
}

void Launcher::OnCreateRoomFailed() {
  // Lowered before the popup opens, so that a disconnect following the failure does not add the
  // network error on top.
  NetworkPopup = false;
  PopupOk("Server Busy!", "Sorry! the network server seems to be busy. Please try again after sometime.",
          [this] {
            if (Match()) Match()->isMultiplayer = false;
            BackToMenu();
          },
          200);
}

void Launcher::OnJoinedRoom() {
  // The player who is alone on joining owns the ten-second wait. Later arrivals start no timer of
  // their own and get their start from that device's RemoveLoading.
  if (Client() && Client()->PlayerCount() == 1) Invoke("Checkplayers", 10, [this] { Checkplayers(); });
  if (Match()) Match()->playerInstatiate();
}

void Launcher::OnMasterClientSwitched() {
  // The wait ran on the device of the previous master, so the new one starts a fresh ten seconds.
  // A closed room needs none: its match has begun or bots are being added.
  if (Client() && Client()->IsMasterClient() && Client()->IsOpen())
    Invoke("Checkplayers", 10, [this] { Checkplayers(); });
}

void Launcher::Checkplayers() {
  RoomClient* c = Client();
  if (!c || !c->IsConnected()) return;
  if (c->PlayerCount() == 1) {
    // Closed before the bots are made, so that no real player joins while they fill the slots.
    c->SetOpen(false);
    if (Match()) Match()->BotCreation();
    return;
  }
  LoadData();
}

void Launcher::LoadData() {
  RoomClient* c = Client();
  auto* mgm = Match();
  if (!c) return;
  // CreateBot comes here with one player and botGame already true, and must pass. Without the
  // botGame test each finished round of bots would start another and the match would never begin.
  if (c->PlayerCount() <= 1 && !(mgm && mgm->botGame)) {
    c->SetOpen(false);
    if (mgm) mgm->BotCreation();
    return;
  }
  // Only the sending device draws; the others receive the finished numbers, so a seed from this
  // device's clock does no harm.
  uint64_t seed = uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
  std::array<int, 10> levels = MatchRules::DrawLevels(seed);
  bool bots = mgm && mgm->botGame;
  if (bots) c->BotMatch(int(mgm->bots.size()));
  // This device does not call RemoveLoading directly either: its own match starts through OnRpc as
  // well. The arguments are one array inside another, which is why OnRpc expects size 1 outside
  // and 10 inside.
  c->RpcAll(kViewId, "RemoveLoading", nlohmann::json::array({levels}));
  AnalyticsManager::LogMPEvent("GC_Sessions_Count", 1);
  if (!bots) AnalyticsManager::LogMPEvent("GC_Real_Sessions", 1);
}

void Launcher::OnRpc(const std::string& method, const nlohmann::json& args) {
  if (method != "RemoveLoading") return qe::LogWarning("launcher: unknown remote call " + method);
  std::array<int, 10> levels{};
  if (!args.is_array() || args.size() != 1 || !args[0].is_array() || args[0].size() != 10)
    return qe::LogWarning("launcher: RemoveLoading without ten levels");
  // The levels are collected in a local array and used only after all ten have passed, so a single
  // 0 or 1001 drops the whole call instead of starting a match with a partial list.
  for (int i = 0; i < 10; ++i) {
    const auto& v = args[0][i];
    if (!v.is_number_integer() || v.get<int>() < 1 || v.get<int>() > 1000)
      return qe::LogWarning("launcher: RemoveLoading with a level out of range");
    levels[i] = v.get<int>();
  }
  RemoveLoading(levels);
}

void Launcher::RemoveLoading(const std::array<int, 10>& mynumber) {
  if (!prefs::Has("MultiplayerUniqUser")) {
    prefs::Set("MultiplayerUniqUser", "true");
    prefs::Save();
    AnalyticsManager::LogMPEvent("GC_Unique_Users", 1);
  }
  auto* mgm = Match();
  if (mgm) mgm->Ranks = 4;
  Play(start);
  multiplayerplayedTime = scene()->clock().Now();
  // The levels and the game type are in place before GameStartStart raises isMultiplayer, which
  // sets the match clock running.
  if (GameMnager* gm = Puzzle()) {
    gm->mylevel = 0;
    gm->multiplayerLevels = mynumber;
    gm->gameType = "Multi";
  }
  if (mgm) mgm->GameStartStart();
  if (SoundManager::instance) Play(SoundManager::instance->popupClip);
  if (FallingAnimation::instace) FallingAnimation::instace->EmojiRain();
  // The search is over: its back-key entry goes with it.
  if (MenuManager::instance) {
    MenuManager::instance->PopButton(progressLabel);
    MenuManager::instance->ChangeState(GameState::Game);
  }
  Show(progressLabel, false);
  // A bot match closed its room earlier; for a match of real players this is the step that keeps
  // newcomers out.
  if (Client()) Client()->SetOpen(false);
}

void Launcher::playerEnd() {
  // Lowered before Disconnect, so that OnDisconnected stays silent about a search the player
  // ended. CancelInvoke likewise drops a join or a Checkplayers that is still pending.
  NetworkPopup = false;
  CancelInvoke();
  if (Client()) Client()->Disconnect();
  for (qe::Node* p : scene()->FindWithTag("Player", false)) scene()->Destroy(p);
  if (auto* mgm = Match()) {
    // These are plain pointers to the nodes just destroyed, so they have to be emptied along with
    // them.
    mgm->bots.clear();
    mgm->playerlocal = nullptr;
  }
  if (MenuManager::instance) MenuManager::instance->ChangeState(GameState::MainMenu);
  Show(progressLabel, false);
  Show(_controlPanel, true);
  if (auto* mgm = Match()) {
    mgm->botGame = false;
    // CreateBot may be waiting between two bots. Resumed after the list was emptied, it would
    // write to bots[b] past the end.
    mgm->StopSequence("CreateBot");
  }
}

void Launcher::Reconnect() {
  if (!Online()) return ShowNetworkError(false);
  if (SoundManager::instance) SoundManager::instance->PlayMenuMusic();
  auto* mgm = Match();
  if (mgm) mgm->resultscreeOff();
  // Keeps OnDisconnected quiet about the Disconnect below, until Connect clears it for the new
  // search. CancelInvoke has to stay ahead of the Invoke at the end, which it would cancel too.
  fromHome = true;
  CancelInvoke();
  if (MenuManager::instance && MenuManager::instance->header) MenuManager::instance->header->SetActive(false);
  if (Client()) Client()->Disconnect();
  for (qe::Node* p : scene()->FindWithTag("Player", false)) scene()->Destroy(p);
  if (mgm) {
    mgm->bots.clear();
    mgm->playerlocal = nullptr;
  }
  Show(progressLabel, true);
  if (mgm) {
    mgm->botGame = false;
    mgm->StopSequence("CreateBot");
  }
  Invoke("Connect", 2, [this] { Connect(); });
}

void Launcher::RefreshPlayer() {
  if (Match() && Match()->isMultiplayer) return;
  Reconnect();
}

void Launcher::OnDisconnected() {
  if (!NetworkPopup || fromHome) return;
  // One popup per attempt, even if the loss is reported again. The lowered flag also halts
  // MultiplayerGameManager::Update, so the clock cannot end the match behind the popup.
  NetworkPopup = false;
  ShowNetworkError(true);
}

void Launcher::SetNameandimage() {
  if (!playerName || playerName->text().empty()) {
    if (Puzzle() && SoundManager::instance) SoundManager::instance->PlayClip(Puzzle()->wrongAnswer);
    if (shakeText) {
      shakeText->SetEnabled(true);
      shakeText->shakeDuration = 2;
    }
    return;
  }
  // Written only when absent, so the INGLogin_Set of an edit from the statistics screen survives.
  // The last line then saves the name without starting a search, while a first guest login goes on
  // to Connect.
  if (!prefs::Has("playerCredentials")) prefs::Set("playerCredentials", "INGLogin");
  prefs::Set("UserName", playerName->text());
  prefs::Save();
  if (MenuManager::instance) MenuManager::instance->PopButton(emojiSelectPanel);
  Show(emojiSelectPanel, false);
  PreloadSpriteAndName();
  if (auto* stats = MultiplayerStats::instance; stats && stats->node()->activeInHierarchy()) stats->Refresh();
  if (prefs::Get("playerCredentials") == "INGLogin") Connect();
}

// Marks the guest panel as opened for editing: GuestPlayer reads this value to show "Done" and to
// hide its close button.
void Launcher::PlayerStats() {
  prefs::Set("playerCredentials", "INGLogin_Set");
  prefs::Save();
}
