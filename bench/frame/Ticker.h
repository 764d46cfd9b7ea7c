#pragma once
// Stands in for a controller's per-frame work: walks its node's children and
// keeps a running sum of their positions and on-screen state.
#include "engine/Component.h"

class Ticker : public qe::Component {
 public:
  void Update() override;
  float checksum() const { return checksum_; }

 private:
  float checksum_ = 0;
};
