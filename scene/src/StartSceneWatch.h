#pragma once
// Ends the start scene's wait when the backend is slow to answer (a server
// that accepts connections but says nothing): the game never waits on it for
// longer than BackendManager::kStartLimit; the sign-in carries on in play.
#include "engine/Component.h"

class StartSceneWatch : public qe::Component {
 public:
  void Update() override;
};
