#pragma once
// The start scene: the first thing the game shows. With a logged-in social
// user it signs in to the backend, whose merge and coin sync run before the
// game scene loads; without one (or with the backend offline) the game scene
// loads at once. The backend's connectingDone hook swaps the scenes.
#include <functional>

namespace qe {
class Resources;
class Scene;
}  // namespace qe

// `loadGameScene` builds the game scene; it runs once, either before this
// returns (nobody to sign in) or from a later frame.
void BuildStartScene(qe::Scene& scene, const qe::Resources& resources, std::function<void()> loadGameScene);
