#pragma once
// A widget's hit filter: a pointer hit counts only while the widget's node is
// active in the hierarchy. (The engine already never hits inactive nodes; the
// filter keeps that rule explicit on widgets that are hidden by a parent.)
#include "engine/Component.h"
#include "engine/Math.h"

class IgnoreUiRaycastWhenInactive : public qe::Cloneable<IgnoreUiRaycastWhenInactive> {
 public:
  bool IsRaycastLocationValid(qe::Vec2 canvasPoint) const;
};
