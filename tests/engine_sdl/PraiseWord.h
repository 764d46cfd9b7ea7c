#pragma once
// The result screen's praise word as a test node: a large outlined text, the
// run whose rasters the zoom and the edge cut are about.
#include "engine/Math.h"
#include "engine/Node.h"
#include "engine/ui/Text.h"

inline qe::Node* PraiseWord(qe::Node& parent) {
  qe::Node* n = parent.AddChild("praise");
  n->rect.sizeDelta = {600, 120};
  auto* t = n->AddComponent<qe::Text>();
  t->text = "AWESOME";
  t->fontSize = 92;
  t->color = qe::Color::Hex(0xC46A00);
  t->outline = qe::Color::Hex(0x733300);
  return n;
}
