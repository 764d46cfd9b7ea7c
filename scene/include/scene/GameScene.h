#pragma once
// Builds the whole game scene under the scene's root: the canvas with the state
// controller and sound, the opening screen, the game panel with its board,
// header, hint buttons and pause menu, the level-complete panel, and the
// celebration burst.
namespace qe {
class Resources;
class Scene;
}  // namespace qe

void BuildGameScene(qe::Scene& scene, const qe::Resources& resources);
