#include "puzzle/TutorialBox.h"

#include "engine/Node.h"
#include "engine/ui/Text.h"

namespace {

// Slides a node sideways, back from its resting x, until it lies inside the
// window with a small margin (a button near the edge still gets a whole bubble).
void KeepInsideWindow(qe::Node* n) {
  constexpr float kMargin = 12;
  qe::Node* top = n;
  while (top->parent() && top->parent()->parent()) top = top->parent();
  n->rect.anchoredPosition.x = 0;
  const qe::Rect window = top->CanvasRect(), r = n->CanvasRect();
  if (r.x < window.x + kMargin) n->rect.anchoredPosition.x += window.x + kMargin - r.x;
  else if (r.x + r.w > window.x + window.w - kMargin)
    n->rect.anchoredPosition.x -= (r.x + r.w) - (window.x + window.w - kMargin);
}

}  // namespace

void TutorialBox::OnEnable() {
  if (messageText && messageText->node()->parent()) KeepInsideWindow(messageText->node()->parent());
  if (tutorialBg) tutorialBg->SetActive(true);
  if (!handRect) return;
  auto* frames = handRect->GetComponent<TutorialHandFrames>();
  if (!frames) frames = handRect->AddComponent<TutorialHandFrames>();
  frames->Play(handClick, kClickFps, true);
}

void TutorialBox::OnDisable() {
  if (tutorialBg) tutorialBg->SetActive(false);
  if (!handRect) return;
  if (auto* frames = handRect->GetComponent<TutorialHandFrames>()) frames->Stop();
}
