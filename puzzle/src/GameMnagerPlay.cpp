// GameMnager: the per-frame routine, dragging and tapping, tile flights and the
// answer check.
#include <cmath>

#include "engine/AnimationPlayer.h"
#include "engine/Input.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Collider2D.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutElement.h"
#include "progress/Global.h"
#include "puzzle/GameMnager.h"
#include "puzzle/ItemEmoji.h"
#include "puzzle/Shake.h"
#include "services/AdManager.h"
#include "shell/PopupEscape.h"

namespace {
// Accepts a null node or one without a collider and then does nothing.
void SetCollider(qe::Node* n, bool on) {
  if (auto* c = n ? n->GetComponent<qe::Collider2D>() : nullptr) c->SetEnabled(on);
}

void IgnoreLayout(qe::Node* n, bool ignore) {
  if (auto* le = n->GetComponent<qe::LayoutElement>()) le->ignoreLayout = ignore;
}

// Makes the tile a centred square, sized from the container's shorter side: in a 100 by 80
// container the side is 80 times kTileFill. It also resets the scale, which StartDrag had doubled.
void FitInto(qe::Node* tile, qe::Node* container) {
  qe::Rect r = container->LocalRect();
  float side = std::min(r.w, r.h) * GameMnager::kTileFill;
  tile->rect.anchorMin = tile->rect.anchorMax = {0.5f, 0.5f};
  tile->rect.pivot = {0.5f, 0.5f};
  tile->rect.sizeDelta = {side, side};
  tile->rect.anchoredPosition = {0, 0};
  tile->rect.scale = {1, 1};
}
}  // namespace

bool GameMnager::PlayCovered() const {
  return AdManager::Get().IsVideoShowing() || PopupEscape::Showing() > 0;
}

void GameMnager::Update() {
  // Under a full-screen video or a modal popup the board is out of reach and
  // the level timer stands still, as under the pause menu.
  if (isGameOver || isPaused || isTutorialON || isSpinON || PlayCovered()) return;
  if (SpinButton) SpinButton->SetActive(true);
  idletime = Global::now() - lastClickTime;
  // Idle time is cut to whole seconds, so 20.9 gives 20 and does nothing, while 21 starts the hint
  // animation. AnimateHint then restarts the count.
  long secondsField = long(std::fabs(idletime.count())) % 60;
  if (secondsField > 20) AnimateHint();
  HandlePointer();
  float dt = float(scene()->clock().deltaTime());
  time += dt;
  adCheckTime += dt;
  // About every two seconds of play, the video button gives way to the coin button if no video is
  // available any more.
  if (adCheckTime > 2) {
    adCheckTime = 0;
    if (hint1AdButton && hint1AdButton->node()->activeSelf() && !AdManager::Get().IsVideoAdAvailable()) {
      if (hint1Button) hint1Button->node()->SetActive(true);
      hint1AdButton->node()->SetActive(false);
    }
    Global::CheckFreeCoins();
  }
}

// Handles a fresh press, a pointer that isn't held, and a held pointer in turn. Nothing is picked
// up or released while allButtonsintaractable is false.
void GameMnager::HandlePointer() {
  qe::Input& in = qe::Input::Get();
  auto tileUnder = [&]() -> ItemEmoji* {
    qe::Collider2D* hit = qe::Physics2D::OverlapPoint(*scene(), in.pointer);
    return hit && hit->node()->tag() == "Emoji" ? hit->node()->GetComponent<ItemEmoji>() : nullptr;
  };
  if (in.pointerDown && allButtonsintaractable) {
    if (ItemEmoji* tile = tileUnder()) {
      // Counts presses in a row by emoji name, so two tiles with the same emoji count together.
      // The first press sets 1, the fifth makes 5, and the sixth makes 6, which animates the hint
      // button and resets the count.
      if (tile->itemName == clickedAnswerName) {
        if (++AnswerContiuousCount > 5) {
          AnswerContiuousCount = 0;
          AnimateHint();
        }
      } else {
        clickedAnswerName = tile->itemName;
        AnswerContiuousCount = 1;
      }
      StartDrag(tile);
      MoveToPointer(tile);
    }
  } else if (!in.pointerHeld || !allButtonsintaractable) {
    // A drag whose release came while play was stopped (a pause or a popup) ends
    // on the first frame of play again, where the pointer was lifted.
    if ((in.pointerUp || (beingDraged && !in.pointerHeld)) && allButtonsintaractable) ReleaseSteps();
  } else if (beingDraged) {
    MoveToPointer(beingDraged);
  } else if (ItemEmoji* tile = tileUnder()) {
    // A held pointer that slides onto a tile picks it up without a new press.
    StartDrag(tile);
    MoveToPointer(tile);
  }
}

void GameMnager::MoveToPointer(ItemEmoji* item) {
  if (item) item->node()->SetCanvasPosition(qe::Input::Get().pointer);
}

// Ends a drag in one of three ways: into a free slot, onto a row tile whose place it takes, or as
// a plain tap. The first two clear beingDraged, so the tap branch at the end runs only if neither
// took the tile.
void GameMnager::ReleaseSteps() {
  qe::Input& in = qe::Input::Get();
  if (beingDraged) scene()->tweens().Scale(beingDraged->node(), {1, 1}, 0.2f);
  qe::Collider2D* hit = qe::Physics2D::OverlapPoint(*scene(), in.pointer);
  if (hit && beingDraged) {
    qe::Node* n = hit->node();
    if (n->tag() == "Drop") {
      const int index = SlotIndexOf(n);
      ItemEmoji* occupant = index >= 0 ? answerBlocks[index].item : nullptr;
      // A slot already taken by a tile on its way in counts as no target: the
      // drop then behaves as a tap (step 3), it never doubles up.
      if (index >= 0 && (!occupant || occupant == beingDraged)) {
        ItemEmoji* dragged = beingDraged;
        beingDraged = nullptr;
        if (dragged->state == ItemState::Answer) {
          int from = dragged->answerId;
          RemoveAnswer(dragged);
          // A row tile released over its own slot goes back to the pool, so tapping it removes it.
          // From slot 2 to a free slot 4, it moves instead.
          if (from == index) StartSequence(AddOptions(dragged));
          else StartSequence(InsertAnswer(dragged, index));
        } else {
          StartSequence(InsertAnswer(dragged, index));
        }
      }
    } else if (n->tag() == "Emoji") {
      auto* target = n->GetComponent<ItemEmoji>();
      // The row tile goes to the pool and the dragged one takes its slot. If the dragged tile came
      // from the row too, its old slot is left empty; the two don't trade places.
      if (target && target != beingDraged && target->state == ItemState::Answer) {
        int index = target->answerId;
        ItemEmoji* dragged = beingDraged;
        beingDraged = nullptr;
        RemoveAnswer(target);
        if (dragged->state == ItemState::Answer) RemoveAnswer(dragged);
        StartSequence(AddOptions(target));
        StartSequence(InsertAnswer(dragged, index));
      }
    }
  }
  if (beingDraged) {
    ItemEmoji* dragged = beingDraged;
    beingDraged = nullptr;
    // A pool tile goes to the first empty slot: with slots 0 and 2 filled, that is slot 1. A row
    // tile, or any tile when the row is full, returns to its holder.
    int e = FindEmptyIndex();
    if (e == -1 || dragged->state == ItemState::Answer) {
      if (dragged->state == ItemState::Answer) RemoveAnswer(dragged);
      StartSequence(AddOptions(dragged));
    } else {
      StartSequence(InsertAnswer(dragged, e));
    }
  }
}

int GameMnager::SlotIndexOf(const qe::Node* slot) const {
  for (int i = 0; i < int(answerBlocks.size()); ++i)
    if (answerBlocks[i].blockTrans == slot) return i;
  return -1;
}

// Takes one tile at a time. A row tile keeps its entry in answerBlocks while in the hand;
// ReleaseSteps clears it, and relies on it to recognise the tile's own slot.
void GameMnager::StartDrag(ItemEmoji* item) {
  if (beingDraged || !item) return;
  PlaySound(emojiPickClip);
  ++item->move;  // a tile caught on its way back to the pool stays in the hand
  StopFlight(item);
  beingDraged = item;
  // With the collider off, the overlap test at release finds what lies under the tile, not the
  // tile itself.
  SetCollider(item->node(), false);
  IgnoreLayout(item->node(), true);
  item->node()->SetParent(canvasTrans, true);
  scene()->tweens().Scale(item->node(), {2, 2}, 0.1f);
  if (clickAnim) {
    clickAnim->node()->SetCanvasPosition(qe::Input::Get().pointer);
    clickAnim->node()->SetActive(true);
    clickAnim->Play("click");
    clickAnim->node()->SetAsLastSibling();
  }
}

// Empties the slot only if it still holds this tile, since answerId can be left over from an
// earlier stay. The state is not changed, so the caller must follow with AddOptions or
// InsertAnswer.
void GameMnager::RemoveAnswer(ItemEmoji* item) {
  if (item->answerId >= 0 && item->answerId < int(answerBlocks.size()) &&
      answerBlocks[item->answerId].item == item)
    answerBlocks[item->answerId].item = nullptr;
  ++item->move;  // a flight into that slot, if it is still under way, lands nothing
  item->node()->SetParent(canvasTrans, true);
  IgnoreLayout(item->node(), true);
  PlaySound(emojiUnpick);
}

int GameMnager::FindEmptyIndex() const {
  for (int i = 0; i < int(answerBlocks.size()); ++i)
    if (!answerBlocks[i].item) return i;
  return -1;
}

// A flightTween of 0 means no flight is recorded.
void GameMnager::StopFlight(ItemEmoji* item) {
  if (item->flightTween) scene()->tweens().Kill(item->flightTween);
  item->flightTween = 0;
}

// The target's position is read once at the start, so the flight doesn't follow a target that
// moves later.
void GameMnager::FlyTo(ItemEmoji* item, qe::Node* target, float seconds, bool bounce) {
  qe::Node* n = item->node();
  if (n->parent() != canvasTrans) n->SetParent(canvasTrans, true);
  n->SetAsLastSibling();
  StopFlight(item);  // an overtaken flight no longer pulls the tile
  auto& t = scene()->tweens().MoveCanvas(n, target->CanvasPosition(), seconds);
  if (bounce) t.SetEase(qe::Ease::OutBounce);
  item->flightTween = t.id();
}

void GameMnager::PlaceInSlot(ItemEmoji* item, int index, bool restored) {
  qe::Node* slot = answerBlocks[index].blockTrans;
  IgnoreLayout(item->node(), false);
  if (item->isHint) {
    // With both colliders off, a hint can be neither picked up nor covered by a drop.
    SetCollider(slot, false);
    SetCollider(item->node(), false);
    // A hint brought back from an earlier visit greys its slot; one placed in
    // play turns the tile half transparent.
    if (restored) {
      if (auto* img = slot->GetComponent<qe::Image>()) img->color = {0.5f, 0.5f, 0.5f, 1};
    } else if (auto* pic = item->node()->GetComponent<qe::RawImage>()) {
      pic->color = {1, 1, 1, 0.5f};
    }
  } else {
    SetCollider(item->node(), true);
  }
  // A move or scale still running would pull the tile away from the fit set below.
  scene()->tweens().KillTarget(item->node());
  item->node()->SetParent(slot, false);
  FitInto(item->node(), slot);
}

// Puts the tile in its own holder at once, free to be picked up. White undoes the half
// transparency PlaceInSlot gives a hint.
void GameMnager::PlaceInHolder(ItemEmoji* item) {
  IgnoreLayout(item->node(), false);
  SetCollider(item->node(), true);
  if (auto* pic = item->node()->GetComponent<qe::RawImage>()) pic->color = qe::Color::White();
  scene()->tweens().KillTarget(item->node());
  item->node()->SetParent(item->optionParent, false);
  FitInto(item->node(), item->optionParent);
}

// Writes one entry per slot, an empty name for an empty slot, so positions survive in the saved
// list.
static std::vector<SavedSlot> SlotsToSave(const std::vector<AnswerBlock>& blocks) {
  std::vector<SavedSlot> out;
  for (const auto& b : blocks)
    out.push_back({b.item ? b.item->itemName : std::string(), b.item && b.item->isHint});
  return out;
}

// The slot is claimed before the flight, so no other drop can take it. The move number works as a
// ticket: a pickup or a new trip raises it, and this sequence then leaves the tile alone when it
// wakes. The index must be valid.
qe::Sequence GameMnager::InsertAnswer(ItemEmoji* item, int index) {
  const int move = ++item->move;
  ++insertsRunning_;
  isInsertAns = true;
  answerBlocks[index].item = item;
  item->state = ItemState::Answer;
  item->answerId = index;
  FlyTo(item, answerBlocks[index].blockTrans, 0.5f, true);
  co_await qe::Wait(0.2);
  if (item->move == move) item->PlayAnim();
  // The two waits, 0.2 and 0.3 s, add up to the 0.5 s flight.
  co_await qe::Wait(0.3);
  if (item->move == move) {
    PlaceInSlot(item, index, false);
    if (!isGameOver) {
      Global::SaveAnswer(SlotsToSave(answerBlocks));
      CheckLevelComplete();
    }
  }
  // Runs down even for an overtaken flight. With two inserts under way, the first to end leaves
  // the count at 1 and isInsertAns stays true until the second ends.
  if (--insertsRunning_ <= 0) {
    insertsRunning_ = 0;
    isInsertAns = false;
  }
}

qe::Sequence GameMnager::AddOptions(ItemEmoji* item) {
  const int move = ++item->move;
  // Set before the flight, so PoolTileOf already counts the tile as part of the pool. A newer move
  // number on waking means the tile has gone elsewhere and must not be placed.
  item->state = ItemState::Option;
  FlyTo(item, item->optionParent, 0.2f, false);
  co_await qe::Wait(0.2);
  if (item->move != move) co_return;  // picked up or sent elsewhere on the way
  PlaceInHolder(item);
  if (!isGameOver) {
    Global::SaveAnswer(SlotsToSave(answerBlocks));
    CheckLevelComplete();
  }
}

// Tiles still flying in are included, because their slots are claimed at take-off.
AnswerRules::Row GameMnager::CurrentRow() const {
  AnswerRules::Row row;
  for (const auto& b : answerBlocks) row.push_back(b.item ? b.item->itemName : std::string());
  return row;
}

// More than a test: each call updates ansEnd and ansAtEnd, which the hint and solve code read
// right after it, and a correct row also disables the buttons.
bool GameMnager::checkForAnsswer() {
  AnswerRules::CheckResult previous;
  previous.ansEnd = ansEnd;
  previous.ansAtEnd = ansAtEnd;
  auto r = AnswerRules::CheckAnswers(answer, CurrentRow(), previous);
  ansEnd = r.ansEnd;
  ansAtEnd = r.ansAtEnd;
  if (r.correct) DisableButtons();
  return r.correct;
}

// The solved row swells a little and settles back, once.
void GameMnager::SettleRow() {
  if (!answerRect || !scene()) return;
  const qe::Vec2 rest = answerRect->rect.scale;
  scene()->tweens().Scale(answerRect, rest * 1.06f, 0.14f).SetEase(qe::Ease::OutQuad).SetLoops(2, qe::LoopType::PingPong);
}

// Judges the row after a tile lands or the row is reset. shakeOnce lets a full wrong row count as
// one mistake until a slot is seen empty again, so repeated checks of the same full row add
// nothing.
void GameMnager::CheckLevelComplete() {
  int e = FindEmptyIndex();
  if (e != -1) {
    ShowRow(answerNormalSprite);
    shakeOnce = true;
  }
  if (checkForAnsswer()) {
    PlaySound(rightAnswer);
    ShowRow(answerSuccessSprite);
    if (!isGameOver) {
      SettleRow();
      // Set before the sequence starts, so another tile landing can't start GameOver twice and
      // advance the level number again.
      isGameOver = true;
      StartSequence(GameOver(), "GameOver");
    }
  } else if (e == -1 && shakeOnce) {
    shakeOnce = false;
    ShowRow(answerFailSprite);
    PlaySound(wrongAnswer);
    if (answerShake) {
      answerShake->SetEnabled(true);
      answerShake->shakeDuration = 2;
    }
    // GameOver passes this count to the rating.
    ++mWrongMove;
    AnimateHint();
  }
}

void GameMnager::AnimateHint() {
  lastClickTime = Global::now();
  if (!hint1Button) return;
  qe::Node* b = hint1Button->node();
  // Only a button at its exact resting scale of 1.2 starts to pulse, so a second call during a
  // pulse doesn't stack another one. Six loops of 0.5 s make three swells in 3 s.
  if (b->rect.scale.x != 1.2f) return;
  scene()->tweens().Scale(b, {1.35f, 1.35f}, 0.5f).SetEase(qe::Ease::InQuad)
      .SetLoops(6, qe::LoopType::PingPong);
}
