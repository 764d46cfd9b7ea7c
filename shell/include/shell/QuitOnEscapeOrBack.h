#pragma once
// Quits the app when the back key goes down (the start scene's only back key).
#include "engine/Component.h"

class QuitOnEscapeOrBack : public qe::Cloneable<QuitOnEscapeOrBack> {
 public:
  void Update() override;
};
