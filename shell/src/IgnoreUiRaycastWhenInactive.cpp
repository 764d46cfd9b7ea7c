/*
 * Accepts raycasts at any position, but only while its node is active in the hierarchy.
 */
#include "shell/IgnoreUiRaycastWhenInactive.h"

#include "engine/Node.h"

bool IgnoreUiRaycastWhenInactive::IsRaycastLocationValid(qe::Vec2) const { return node()->activeInHierarchy(); }
