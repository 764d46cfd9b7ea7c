/*
 * Displays one PlayerManager, either as a waiting slot before the match (preUI) or as a progress
 * bar during it. SetTarget binds and subscribes to the player, Setimage reacts when a picture
 * arrives, and Update copies name and level. Waiting slots are reset and reused by OnEnable, while
 * in-game bars destroy themselves once their player is gone. The swinging motion marks a slot
 * still being searched for and is passed on as slots fill.
 */
#include "multiplayer/PlayerUi.h"

#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "multiplayer/Launcher.h"
#include "multiplayer/MultiplayerGameManager.h"
#include "multiplayer/PlayerManager.h"

namespace {
constexpr const char* kSearchTag = "searching";

// Swinging and scaling act on the image's parent node, so the frame around the picture moves with
// it.
qe::Node* ParentOf(qe::Image* img) { return img && img->node()->parent() ? img->node()->parent() : nullptr; }

void ScaleParent(qe::Image* img, float s) {
  if (qe::Node* p = ParentOf(img)) p->rect.scale = {s, s};
}
}  // namespace

void PlayerUi::StartSearching(qe::Node* n) {
  if (!n || !n->scene()) return;
  // Ends any earlier swing first, so repeated calls do not stack endless tweens and the new one
  // starts from rotation 0.
  StopSearching(n);
  n->scene()->tweens().Rotate(n, 8, 0.35f).SetLoops(-1, qe::LoopType::PingPong).SetTag(kSearchTag);
}

void PlayerUi::StopSearching(qe::Node* n) {
  if (!n || !n->scene()) return;
  n->scene()->tweens().KillTarget(n);
  // Killing the tween leaves the node at whatever angle it had reached, so it is set upright by
  // hand.
  n->rect.rotation = 0;
}

void PlayerUi::Awake() {
  if (!preUI && MultiplayerGameManager::Instance && MultiplayerGameManager::Instance->ingameuiParent)
    node()->SetParent(MultiplayerGameManager::Instance->ingameuiParent);
}

void PlayerUi::OnDestroy() {
  // The player keeps raw pointers to its bars, so a bar must leave the list before it goes.
  if (_target) _target->Unsubscribe(this);
}

void PlayerUi::RemapReferences(const qe::NodeMap& map) {
  myimage = map.MapAs(myimage);
  Name = map.MapAs(Name);
  myNextimage = map.MapAs(myNextimage);
  PlayerHealthSlider = map.MapAs(PlayerHealthSlider);
  botBadge = map.Map(botBadge);
}

// The sprite doubles as the sign of a free slot: PlayerManager::Start uses this to place a remote
// player.
bool PlayerUi::ShowsQuestionMark() const { return myimage && myimage->sprite == questionMark; }

void PlayerUi::NativeSize() {
  if (myimage) myimage->preserveAspect = true;
}

void PlayerUi::ShowBadge() {
  if (botBadge) botBadge->SetActive(_target && _target->amIDummy);
}

void PlayerUi::OnEnable() {
  if (!preUI) return;
  if (_target) {
    // Unsubscribing has to precede clearing the pointer, or the previous player could still update
    // this reused slot.
    _target->Unsubscribe(this);
    _target = nullptr;
  }
  if (botBadge) botBadge->SetActive(false);
  // A slot for another player goes back to the question mark at 0.6 scale. The local slot skips
  // this and shows the Launcher's picture and name straight away.
  if (!localplayerspreUI) {
    if (myimage) myimage->sprite = questionMark;
    StopSearching(ParentOf(myimage));
    ScaleParent(myimage, 0.6f);
    if (qe::Node* p = ParentOf(myimage); p && p->parent()) p->parent()->SetActive(true);
    NativeSize();
    if (Name) Name->text = "Searching";
    return;
  }
  if (Launcher* l = Launcher::instance) {
    if (myimage) myimage->sprite = l->playerSprite;
    if (Name) Name->text = l->player_Name;
  }
  StartSearching(ParentOf(myNextimage));
  Invoke("CallNextimageAnimation", 0.1, [this] { CallNextimageAnimation(); });
}

void PlayerUi::CallNextimageAnimation() {
  StartSearching(ParentOf(myNextimage));
  StopSearching(ParentOf(myimage));
}

void PlayerUi::SetTarget(PlayerManager* target) {
  // A null target leaves the current binding untouched.
  if (!target) {
    qe::LogError("player bar: no player to show");
    return;
  }
  if (_target && _target != target) _target->Unsubscribe(this);
  _target = target;
  // Stays true after the target goes, which lets Update tell a bar that lost its player from one
  // that never had one.
  hadTarget_ = true;
  target->Subscribe(this);
  // An empty picture or name does not overwrite what the slot shows, as either may arrive later.
  if (myimage && !target->ProfilePicture.empty()) myimage->sprite = target->ProfilePicture;
  if (Name && !target->playerName.empty()) Name->text = target->playerName;
  if (preUI) {
    if (myNextimage) {
      StartSearching(ParentOf(myNextimage));
      StopSearching(ParentOf(myimage));
      NativeSize();
    }
    if (!localplayerspreUI && target->amIDummy) {
      StartSearching(ParentOf(myNextimage));
      StopSearching(ParentOf(myimage));
      NativeSize();
      // A found bot grows from the waiting scale of 0.6 to 0.75, the size Setimage gives a remote
      // player.
      ScaleParent(myimage, 0.75f);
    }
  }
  ShowBadge();
  // Comes last, so the placeholder fills in just when nothing above supplied a sprite.
  if (myimage && myimage->sprite.empty()) myimage->sprite = placeholderImage;
}

void PlayerUi::Setimage() {
  if (!_target) return;
  if (myimage && !_target->ProfilePicture.empty()) myimage->sprite = _target->ProfilePicture;
  if (Name && !_target->playerName.empty()) Name->text = _target->playerName;
  auto* mgm = MultiplayerGameManager::Instance;
  if (preUI && !localplayerspreUI) {
    NativeSize();
    // Slots 1 and 2 that still show the question mark keep swinging. This slot's own swing is
    // stopped after the loop, so it ends up still even if the loop started it.
    if (myNextimage && mgm)
      for (int i : {1, 2})
        if (qe::Node* s = mgm->findingplayersUi[i])
          if (auto* ui = s->GetComponent<PlayerUi>(); ui && ui->preUI && ui->ShowsQuestionMark())
            StartSearching(ParentOf(ui->myimage));
    StopSearching(ParentOf(myimage));
    ScaleParent(myimage, 0.75f);
  } else if (preUI) {
    if (mgm && mgm->findingplayersUi[1])
      if (auto* ui = mgm->findingplayersUi[1]->GetComponent<PlayerUi>(); ui && ui->ShowsQuestionMark())
        StartSearching(ParentOf(ui->myimage));
    StopSearching(ParentOf(myimage));
    ScaleParent(myimage, 1.0f);
  }
  ShowBadge();
  if (myimage && myimage->sprite.empty()) myimage->sprite = placeholderImage;
}

void PlayerUi::Update() {
  // Waiting slots are exempt because they are reused for the next search.
  if (!preUI && hadTarget_ && !_target) {
    scene()->Destroy(node());
    return;
  }
  if (!_target) return;
  // A waiting slot keeps up with a name or picture that changed since.
  if (Name && !_target->playerName.empty() && Name->text != _target->playerName) Name->text = _target->playerName;
  ShowBadge();
  if (PlayerHealthSlider) {
    // Compared before fillAmount is overwritten below, so a change of level, say 0.3 to 0.4,
    // starts one pulse: up to 1.1 and back, half a second each way.
    if (_target->level != PlayerHealthSlider->fillAmount)
      scene()->tweens().Scale(node(), {1.1f, 1.1f}, 0.5f).SetLoops(2, qe::LoopType::PingPong);
    PlayerHealthSlider->fillAmount = _target->level;
  }
}
