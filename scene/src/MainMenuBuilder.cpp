#include "ScreenBuilders.h"

// Not built yet: GameScene uses its stand-in.
qe::Node* BuildMainMenu(qe::Scene&, qe::Node*, const qe::Resources&) { return nullptr; }
qe::Node* BuildStageMenu(qe::Scene&, qe::Node*, const qe::Resources&) { return nullptr; }
