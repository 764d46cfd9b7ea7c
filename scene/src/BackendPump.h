#pragma once
// Gives the backend client its frame: retries, and operations that waited
// for the network, go out from here.
#include "engine/Component.h"

class BackendPump : public qe::Component {
 public:
  void Update() override;
};

// The game services' object: signs in when it wakes, then gives the glue its frame.
class GameServicesPump : public qe::Component {
 public:
  void Awake() override;
  void Update() override;
};
