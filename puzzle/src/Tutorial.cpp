#include "puzzle/Tutorial.h"

#include <cmath>

#include "engine/AnimationPlayer.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/ui/Image.h"
#include "puzzle/GameMnager.h"
#include "shell/MenuManager.h"
#include "shell/SoundManager.h"

namespace {

constexpr float kMove = 0.5f;         // every move of the hand or a tile
constexpr float kHandBelow = 10;      // the fingertip rests just under the tile
constexpr float kHeaderFactor = 2.5f; // the header band's offset to the game header's height

// The distance of a rectangle's top edge from its anchors' top (negative: lower).
float TopOffset(const qe::RectTransform& r) { return r.anchoredPosition.y + r.sizeDelta.y * (1 - r.pivot.y); }

// Moves the top edge by dy, keeping the bottom edge where it is.
void MoveTop(qe::RectTransform& r, float dy) {
  r.sizeDelta.y += dy;
  r.anchoredPosition.y += dy * r.pivot.y;
}

void LimitWidth(qe::Node* n, float limit) {
  if (!n) return;
  float w = n->LocalRect().w;
  if (w > limit) n->rect.sizeDelta.x -= w - limit;
}

}  // namespace

void Tutorial::Awake() {
  LowerTop();
  for (int i = 0; i < 2; ++i) {
    if (!answers[i]) continue;
    postions[i] = answers[i]->rect.anchoredPosition;
    animators[i] = answers[i]->GetComponent<qe::AnimationPlayer>();
  }
  FitWidths();
  PlaceBottomText();
}

// Fits the panel under the level header.
void Tutorial::LowerTop() {
  if (!baseCanvas) return;
  float inside = mInsidePanel ? std::abs(TopOffset(mInsidePanel->rect)) : 0;
  float header = mLevelHeaderHUD ? std::abs(kHeaderFactor * TopOffset(mLevelHeaderHUD->rect)) : 0;
  MoveTop(baseCanvas->rect, -(inside + header));
}

void Tutorial::FitWidths() {
  float wc = scene()->root()->LocalRect().w;
  if (AnswerImage) LimitWidth(AnswerImage->node(), 0.88f * wc);
  LimitWidth(optionalPanel, 0.94f * wc);
  LimitWidth(bottomText, 0.9f * wc);
  LimitWidth(questionLine, 0.88f * wc);
}

void Tutorial::PlaceBottomText() {
  if (!bottomText || !optionalPanel) return;
  float h = optionalPanel->LocalRect().h;
  bottomText->rect.anchoredPosition = optionalPanel->rect.anchoredPosition - qe::Vec2{0, 1.15f * h};
}

void Tutorial::OnEnable() {
  if (MenuManager::instance) MenuManager::instance->PushButton([this] { OnCloseClicked(); }, node());
  ResetTiles();
  tutorialOn = true;
  StartSequence(Demonstrate(), "Demonstrate");
}

void Tutorial::OnDisable() {
  tutorialOn = false;
  if (handRect) scene()->tweens().KillTarget(handRect);
  for (qe::Node* tile : answers)
    if (tile) scene()->tweens().KillTarget(tile);
}

void Tutorial::OnCloseClicked() {
  if (MenuManager::instance) MenuManager::instance->PopButton(node());
  tutorialOn = false;
  node()->SetActive(false);
  if (SoundManager::instance) SoundManager::instance->PlayButtonSound();
  if (GameMnager::instance) GameMnager::instance->isTutorialON = false;
}

// Tiles back in the pool, the row in its normal look.
void Tutorial::ResetTiles() {
  for (int i = 0; i < 2; ++i)
    if (answers[i]) answers[i]->rect.anchoredPosition = postions[i];
  if (AnswerImage) AnswerImage->sprite = NormalSprite;
}

void Tutorial::PlayClick() {
  if (!handRect) return;
  auto* frames = handRect->GetComponent<TutorialHandFrames>();
  if (!frames) frames = handRect->AddComponent<TutorialHandFrames>();
  frames->Play(handClick, kClickFps, false);
}

qe::Sequence Tutorial::Demonstrate() {
  while (tutorialOn) {
    co_await PointAt(0);
    co_await Drop(0);
    co_await PointAt(1);
    co_await Drop(1);
    if (AnswerImage) AnswerImage->sprite = GreenSprite;
    co_await qe::Wait(1);
    ResetTiles();
  }
}

// The hand goes to the tile and clicks it: 1 s.
qe::Sequence Tutorial::PointAt(int tile) {
  if (handRect) scene()->tweens().Move(handRect, postions[tile] - qe::Vec2{0, kHandBelow}, kMove);
  co_await qe::Wait(kMove);
  PlayClick();
  co_await qe::Wait(0.5);
}

// The tile bounces into its place in the row and pops: 0.5 s.
qe::Sequence Tutorial::Drop(int tile) {
  if (answers[tile] && answerTargets[tile])
    scene()->tweens()
        .MoveCanvas(answers[tile], answerTargets[tile]->CanvasPosition(), kMove)
        .SetEase(qe::Ease::OutBounce);
  co_await qe::Wait(kMove);
  if (animators[tile]) animators[tile]->Play("ItemAnimation");
}
