#include "ScreenBuilders.h"

// Not built yet: GameScene uses its stand-in.
qe::Node* BuildPopups(qe::Scene&, qe::Node*, const qe::Resources&) { return nullptr; }
