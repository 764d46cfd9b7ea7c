#pragma once
// One element of the decorative scrolling strip: at rest until the strip's
// button is pressed, then it scrolls down, wrapping, and settles on a row.
#include "engine/Component.h"

class StateElement : public qe::Component {
 public:
  float speed = 400;  // the spin speed
  float _speed = 0;   // the current speed, 0 at rest

  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void Update() override;
  void Refill();
  void Called();

 private:
  int subscription_ = 0;
};
