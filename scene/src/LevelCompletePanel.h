#pragma once
// A level-complete panel that stands in for the result screen until it arrives:
// stars and coins of the level just solved, and Next / Home buttons. Next banks
// the coins and stars and starts the stage's next level.
namespace qe {
class Node;
class Scene;
}  // namespace qe

qe::Node* BuildLevelCompletePanel(qe::Scene& scene, qe::Node* canvas);
