#pragma once
// Sets the colour of a node's graphics through the access the UI layer installs
// on TweenManager, so the engine core needs no widget types. Without that access
// nothing happens.
#include "engine/Math.h"

namespace qe {

class Node;

void SetNodeColor(Node* n, Color c);

}  // namespace qe
