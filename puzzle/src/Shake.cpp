/*
 * Moves a node sideways around the place it had when enabled, while shakeDuration is above zero,
 * then puts it back.
 */
#include "puzzle/Shake.h"

#include <cmath>

#include "engine/Node.h"
#include "engine/Random.h"
#include "engine/Scene.h"

void Shake::Awake() { myTransform = node(); }

void Shake::OnEnable() { originalPos = myTransform->rect.anchoredPosition; }

void Shake::OnDisable() {
  if (myTransform) myTransform->rect.anchoredPosition = originalPos;
}

void Shake::Update() {
  const float dt = float(scene()->clock().deltaTime());
  if (shakeDuration > 0) {
    float offset;
    if (wobble) {
      // The wobble fades with the time left: with a peak of 2 and 1 remaining, the swing is half
      // of shakeAmount. A longer duration raises the peak, keeping the ratio at most 1.
      if (shakeDuration > peak_) peak_ = shakeDuration;  // a new shake, or one made longer
      phase_ += dt * wobbleHz * 6.2831853f;
      offset = shakeAmount * (shakeDuration / peak_) * std::sin(phase_);
    } else {
      offset = qe::Random::Shared().Range(0.f, 1.f) * shakeAmount;
    }
    myTransform->rect.anchoredPosition = originalPos + qe::Vec2{offset, 0};
    shakeDuration -= dt * decreaseFactor;
    if (shakeAmount <= 0) shakeAmount = 0;
  } else {
    shakeDuration = 0;
    peak_ = 0;
    phase_ = 0;
    myTransform->rect.anchoredPosition = originalPos;
  }
}
