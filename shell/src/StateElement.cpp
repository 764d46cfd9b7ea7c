/*
 * Scrolls one element along y in a loop and then stops it on a grid. Refill, run through
 * CammStateElements while the element is enabled, sets it moving for speed / 25 whole seconds.
 * Called then halts it, snaps it and plays a short bounce.
 */
#include "shell/StateElement.h"

#include <cmath>

#include "engine/Node.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "shell/CammStateElements.h"

void StateElement::OnEnable() { subscription_ = CammStateElements::Subscribe([this] { Refill(); }); }

void StateElement::OnDisable() { CammStateElements::Unsubscribe(subscription_); }

void StateElement::Start() { node()->SetSiblingIndex(qe::Random::Shared().Range(0, 5)); }

void StateElement::Update() {
  auto& y = node()->rect.anchoredPosition.y;
  y -= _speed * float(scene()->clock().deltaTime());
  if (y < -880) y += 800;
}

void StateElement::Refill() {
  _speed = speed;
  Invoke("Called", std::trunc(speed / 25), [this] { Called(); });
}

void StateElement::Called() {
  _speed = 0;
  auto& y = node()->rect.anchoredPosition.y;
  // y = -300 gives trunc(-1.375) = -1 and so -240, a point on the grid of 160.
  float n = std::trunc((y + 80) / 160);
  y = n * 160 - 80;
  float target = y + 550;
  float from = y;
  qe::Node* self = node();
  scene()->tweens().Value(from, target, 0.2f, [self](float v) { self->rect.anchoredPosition.y = v; }, self)
      .SetLoops(2, qe::LoopType::PingPong).SetEase(qe::Ease::InOutQuad);
}
