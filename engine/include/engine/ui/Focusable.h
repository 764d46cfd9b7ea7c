#pragma once
// Marks a node that the keyboard focus can land on although it is no button: a
// tap at its centre is what it does (a puzzle tile's holder, an answer slot).
// `when` may say it is not worth a stop now (an empty holder).
#include <functional>

#include "engine/Component.h"

namespace qe {

class Focusable : public Cloneable<Focusable> {
 public:
  std::function<bool(const Node* self)> when;  // copied with templates: no captured nodes
  bool Wanted() const { return !when || when(node()); }
};

}  // namespace qe
