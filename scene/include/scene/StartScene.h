#pragma once
// The opening screen: title, a row of bouncing emoji tiles and a Play button.
namespace qe {
class Scene;
}

// Builds the opening screen under the scene's root.
void BuildStartScene(qe::Scene& scene);
