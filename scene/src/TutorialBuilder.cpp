#include "ScreenBuilders.h"

// Not built yet: GameScene uses its stand-in.
qe::Node* BuildTutorial(qe::Scene&, qe::Node*, const qe::Resources&) { return nullptr; }
qe::Node* BuildSettingsPanel(qe::Scene&, qe::Node*, const qe::Resources&) { return nullptr; }
