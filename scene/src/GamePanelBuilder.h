#pragma once
// The game panel: background, header, question, answer row, pool, hint buttons,
// drag layer, pause menu and the tile/slot/holder templates, wired to GameMnager.
namespace qe {
class Node;
class Resources;
class Scene;
}  // namespace qe
class GameMnager;

GameMnager* BuildGamePanel(qe::Scene& scene, qe::Node* canvas, const qe::Resources& resources);
