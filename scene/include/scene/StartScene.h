#pragma once
// The opening screen: title, a row of bouncing emoji tiles and a Play button.
namespace qe {
class Button;
class Node;
class Scene;
}  // namespace qe

// Builds the opening screen under `canvas`; returns its Play button.
qe::Button* BuildTitlePanel(qe::Scene& scene, qe::Node* canvas);
