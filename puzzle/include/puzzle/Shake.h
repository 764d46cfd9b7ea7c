#pragma once
// Jitters its node sideways while shakeDuration runs down; back in place when
// it ends or the component is disabled. By default a random rightward jitter of
// up to shakeAmount; with `wobble` a side-to-side swing of shakeAmount that
// fades out with the remaining duration, for a shake the eye can follow.
#include "engine/Component.h"
#include "engine/Math.h"

class Shake : public qe::Cloneable<Shake> {
 public:
  qe::Node* myTransform = nullptr;
  float shakeDuration = 0;
  float shakeAmount = 0.7f;
  float decreaseFactor = 1;
  qe::Vec2 originalPos{};
  bool wobble = false;
  float wobbleHz = 9;  // swings per second


  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  float peak_ = 0;   // the duration the current shake started from
  float phase_ = 0;  // radians of the swing
};
