/*
 * Turns its node by speed times the scene's delta time on each Update.
 */
#include "shell/RotateInfinite.h"

#include "engine/Node.h"
#include "engine/Scene.h"

void RotateInfinite::Update() { node()->rect.rotation += speed * float(scene()->clock().deltaTime()); }
