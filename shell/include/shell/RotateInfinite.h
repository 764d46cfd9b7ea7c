#pragma once
// Spins its node about the z axis, `speed` degrees per second.
#include "engine/Component.h"

class RotateInfinite : public qe::Cloneable<RotateInfinite> {
 public:
  float speed = 10;
  void Update() override;
};
