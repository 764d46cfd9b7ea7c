#include "puzzle/TutorialBox.h"

#include "engine/Node.h"
#include "engine/ui/Text.h"

namespace {

constexpr float kMargin = 12;

// The window, as the node's top canvas holds it.
qe::Rect WindowRect(qe::Node* n) {
  while (n->parent() && n->parent()->parent()) n = n->parent();
  return n->CanvasRect();
}

// Slides a node sideways, back from its resting x, until it lies inside the
// window with a small margin (a button near the edge still gets a whole bubble).
void KeepInsideWindow(qe::Node* n, float restX) {
  n->rect.anchoredPosition.x = restX;
  const qe::Rect window = WindowRect(n), r = n->CanvasRect();
  if (r.x < window.x + kMargin) n->rect.anchoredPosition.x += window.x + kMargin - r.x;
  else if (r.x + r.w > window.x + window.w - kMargin)
    n->rect.anchoredPosition.x -= (r.x + r.w) - (window.x + window.w - kMargin);
}

bool Overlap(const qe::Rect& a, const qe::Rect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

bool CoversAny(qe::Node* n, qe::Node* keepClear) {
  if (!keepClear) return false;
  const qe::Rect r = n->CanvasRect();
  for (const auto& child : keepClear->children())
    if (child->activeInHierarchy() && Overlap(r, child->CanvasRect())) return true;
  return false;
}

// Beside the hand, level with it, on the side of the window with more room.
void PlaceBesideHand(qe::Node* bubble, qe::Node* hand) {
  const qe::Rect window = WindowRect(bubble), h = hand->CanvasRect();
  const bool right = h.Center().x < window.Center().x;
  const float side = hand->rect.sizeDelta.x / 2 + bubble->rect.sizeDelta.x / 2 + kMargin;
  const float handMiddle = hand->rect.anchoredPosition.y + hand->rect.sizeDelta.y * (0.5f - hand->rect.pivot.y);
  bubble->rect.anchoredPosition = {hand->rect.anchoredPosition.x + (right ? side : -side), handMiddle};
  KeepInsideWindow(bubble, bubble->rect.anchoredPosition.x);
}

}  // namespace

void TutorialBox::OnEnable() {
  if (messageText && messageText->node()->parent()) PlaceBubble(messageText->node()->parent());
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

void TutorialBox::PlaceBubble(qe::Node* bubble) {
  if (!restPlace_) restPlace_ = bubble->rect.anchoredPosition;
  bubble->rect.anchoredPosition = *restPlace_;
  KeepInsideWindow(bubble, 0);
  if (handRect && CoversAny(bubble, keepClear)) PlaceBesideHand(bubble, handRect);
}
