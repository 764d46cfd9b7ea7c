#pragma once
// Jitters its node sideways while shakeDuration runs down; back in place when
// it ends or the component is disabled.
#include "engine/Component.h"
#include "engine/Math.h"

class Shake : public qe::Cloneable<Shake> {
 public:
  qe::Node* myTransform = nullptr;
  float shakeDuration = 0;
  float shakeAmount = 0.7f;
  float decreaseFactor = 1;
  qe::Vec2 originalPos{};

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
};
