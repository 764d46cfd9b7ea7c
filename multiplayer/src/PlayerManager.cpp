/*
 * Holds one match participant: the local player, a remote player or a bot. Local players and bots
 * advance through isRightAnswer, which Update turns into level and myRank; remote ones receive
 * their values through ApplyState, while the local state is written to RoomClient on each Update.
 * Start binds the participant to a waiting slot, and SetGameUI later creates its in-game bar.
 * Pictures may arrive late, so bars subscribe and are told through RaiseImageLoaded.
 */
#include "multiplayer/PlayerManager.h"

#include <algorithm>

#include "Prefs.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "multiplayer/Launcher.h"
#include "multiplayer/MatchRules.h"
#include "multiplayer/MultiplayerGameManager.h"
#include "services/SocialClient.h"
#include "multiplayer/PlayerUi.h"
#include "services/RoomClient.h"

PlayerManager* PlayerManager::LocalPlayerInstance = nullptr;

namespace {
MultiplayerGameManager* Match() { return MultiplayerGameManager::Instance; }

// The avatar picture of an "ING$n" id, empty when n is no avatar.
std::string Avatar(const std::string& number) {
  auto* mgm = Match();
  auto n = MatchRules::AvatarNumber("ING$" + number);
  // The number indexes mysprites directly, so it must lie inside the list: with 8 sprites, 0 to 7
  // are accepted and 8 gives an empty picture.
  if (!mgm || !n || *n < 0 || *n >= int(mgm->mysprites.size())) return {};
  return mgm->mysprites[*n];
}
}  // namespace

void PlayerManager::Awake() {
  // Downloads hold a copy of this shared flag. It outlives the object, so a late reply can test it
  // before touching any member.
  alive_ = std::make_shared<bool>(true);
  level = 0;
  createdAt = scene()->clock().time();
  if (amIDummy) return;
  if (isMine) {
    LocalPlayerInstance = this;
    myRank = 0;
    myimage = prefs::Get("Userid");
    playerName = MatchRules::ShortName(prefs::Get("UserName"));
  }
}

void PlayerManager::OnEnable() { setGameUi = true; }

void PlayerManager::OnDestroy() {
  if (alive_) *alive_ = false;
  if (LocalPlayerInstance == this) LocalPlayerInstance = nullptr;
  // Loops over a copy, because a bar that unsubscribes while being told would otherwise change the
  // list under the loop.
  auto watchers = watchers_;
  for (PlayerUi* ui : watchers) ui->TargetGone();
  watchers_.clear();
}

void PlayerManager::FindPicture() { LoadPicture(false); }

void PlayerManager::Start() {
  if (!PlayerUiPrefab) {
    qe::LogWarning("player: no bar template");
    return;
  }
  // A bot got its picture directly in YouAreDummy and has no id to load one from.
  if (!amIDummy) FindPicture();
  auto* mgm = Match();
  if (!mgm) return;
  qe::Node* slot = nullptr;
  // Slot 0 belongs to the local player and a bot takes the slot of its own number, 1 to 3. A
  // remote player takes the first of slots 1 and 2 that still shows the question mark.
  if (isMine) slot = mgm->findingplayersUi[0];
  else if (amIDummy) slot = botNumber >= 1 && botNumber <= 3 ? mgm->findingplayersUi[botNumber] : nullptr;
  else
    for (int i : {1, 2}) {
      qe::Node* s = mgm->findingplayersUi[i];
      auto* ui = s ? s->GetComponent<PlayerUi>() : nullptr;
      if (ui && ui->preUI && ui->ShowsQuestionMark()) {
        slot = s;
        break;
      }
    }
  if (!slot) return;
  fIndingplayersUI = slot;
  if (auto* ui = slot->GetComponent<PlayerUi>()) ui->SetTarget(this);
}

void PlayerManager::ReloadPlayerImage() { LoadPicture(true); }

// Both ways in read the picture from the player's id, waiting a second while
// the id has not arrived; a reload also tells the bar that an avatar is ready.
void PlayerManager::LoadPicture(bool announceAvatar) {
  if (myimage.empty()) {
    // The retry goes through ReloadPlayerImage, so an avatar found this way is announced even if
    // the first call came from FindPicture.
    Invoke("ReloadPlayerImage", 1, [this] { ReloadPlayerImage(); });
    return;
  }
  // The id is split at the first '$': "ING$4" gives kind "ING" and rest "4". Without a '$' the
  // whole id becomes the kind and the rest stays empty.
  size_t dollar = myimage.find('$');
  std::string kind = myimage.substr(0, dollar);
  std::string rest = dollar == std::string::npos ? "" : myimage.substr(dollar + 1);
  if (kind == "FB") {
    pictureTries_ = 0;
    CheckImageisThere();
  } else if (kind == "ING") {
    ProfilePicture = Avatar(rest);
    if (announceAvatar) RaiseImageLoaded();
  }
}

// Asks again 10 s later while no picture has come, three tries in all.
void PlayerManager::CheckImageisThere() {
  // Requests go out at about 0, 10 and 20 s; the call at 30 s finds the tries used up and ends the
  // chain. A picture that arrives earlier ends it too.
  if (!ProfilePicture.empty() || pictureTries_ >= kPictureTries) return;
  ++pictureTries_;
  size_t dollar = myimage.find('$');
  Callpicture(dollar == std::string::npos ? myimage : myimage.substr(dollar + 1));
  Invoke("CheckImageisThere", 10, [this] { CheckImageisThere(); });
}

void PlayerManager::Callpicture(const std::string& userid) {
  SocialClient& social = SocialClient::Get();
  const std::string url = social.PictureUrl(userid, 128);
  if (url.empty()) return;
  social.Download(url, [this, alive = alive_, userid](const std::string& png) {
    // The alive test must come first, as the members may be gone by then. A picture that is
    // already set wins over a later reply from an overlapping try.
    if (!alive || !*alive || png.empty() || !ProfilePicture.empty()) return;
    const std::string file = SocialClient::SavePicture(userid, png);
    if (file.empty()) return;
    ProfilePicture = "file:" + file;
    RaiseImageLoaded();
  });
}

void PlayerManager::Update() {
  bool owned = isMine || amIDummy;
  // Remote players are left out, since their level comes from ApplyState and must not be advanced
  // here as well.
  if (owned && level < 1.0f) LevelUp();
  auto* mgm = Match();
  if (myRank > 9 && mgm) mgm->Ranks = 0;
  if (mgm && mgm->isMultiplayer) SetGameUI();
  if (isMine && viewId && RoomClient::instance) RoomClient::instance->WriteState(viewId, State());
}

void PlayerManager::LevelUp() {
  if (!isRightAnswer) return;
  // Cleared at once so that one answer counts one step, however many updates follow.
  isRightAnswer = false;
  solveTimes.push_back(scene()->clock().time());
  level += 0.1f;
  // Ten answers fill the bar: after three, level is about 0.3 and myRank is 3.
  myRank = int(level * 10);
  // The limit lies between nine answers (about 0.9) and ten (about 1.0), so rounding in the
  // repeated float additions cannot shift the finish. Setting Ranks to 0 also stops BotCall from
  // scheduling more answers.
  if (level >= 0.95f && Match()) Match()->Ranks = 0;
}

void PlayerManager::SetGameUI() {
  // Update calls this repeatedly during a match; setGameUi lets one bar through and is armed again
  // by OnEnable.
  if (!PlayerUiPrefab || !setGameUi) return;
  _uiGo = scene()->Instantiate(PlayerUiPrefab, Match() ? Match()->ingameuiParent : nullptr);
  _uiGo->SetActive(true);
  if (auto* ui = _uiGo->GetComponent<PlayerUi>()) ui->SetTarget(this);
  setGameUi = false;
}

void PlayerManager::YouAreDummy(const PlayerId& id) {
  amIDummy = true;
  ProfilePicture = id._playerSprite;
  playerName = id._playerName;
  botNumber = id.myNumber;
  level = 0;
  Invoke("BotCall", qe::Random::Shared().Range(5, 11), [this] { BotCall(); });
}

void PlayerManager::BotCall() {
  auto* mgm = Match();
  // BotCall and BotRightAnsCall schedule each other. Once a condition here fails, no timer is set
  // and the bot's chain ends.
  if (Launcher::instance && !Launcher::instance->fromHome && mgm && mgm->Ranks > 0)
    Invoke("BotRightAnsCall", qe::Random::Shared().Range(5, 30), [this] { BotRightAnsCall(); });
}

void PlayerManager::BotRightAnsCall() {
  isRightAnswer = true;
  // Update has not yet counted this answer, so the tenth still sees 0.9 and may set one more
  // timer. That extra answer is ignored, because Update stops calling LevelUp at 1.
  if (level < 1.0f) BotCall();
}

void PlayerManager::ApplyState(const RoomViewState& s) {
  // Must be worked out before myimage is overwritten. The picture is reloaded just when the id
  // goes from empty to known, not on each state received.
  bool idArrived = myimage.empty() && !s.myimage.empty();
  level = s.level;
  myimage = s.myimage;
  playerName = s.playerName;
  myRank = s.myRank;
  if (idArrived && node()->activeInHierarchy()) ReloadPlayerImage();
}

void PlayerManager::Subscribe(PlayerUi* ui) {
  // SetTarget may run again for the same player, so a bar already listed is not added twice.
  if (std::find(watchers_.begin(), watchers_.end(), ui) == watchers_.end()) watchers_.push_back(ui);
}

void PlayerManager::Unsubscribe(PlayerUi* ui) { watchers_.erase(std::remove(watchers_.begin(), watchers_.end(), ui), watchers_.end()); }

void PlayerManager::RaiseImageLoaded() {
  auto watchers = watchers_;
  for (PlayerUi* ui : watchers) ui->Setimage();
}
