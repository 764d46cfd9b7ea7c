#pragma once
// Small helpers that make the widgets every screen uses, so scene code reads
// as a layout: a stretched panel, an image, a label, a button with a label.
#include <string>

#include "engine/Math.h"

namespace qe {
class Button;
class Image;
class Node;
class Text;
}  // namespace qe

namespace ui {

// A child filling its parent.
qe::Node* Panel(qe::Node* parent, const std::string& name);
// A child at anchored position `pos` (from the parent's centre) with a size.
qe::Node* Box(qe::Node* parent, const std::string& name, qe::Vec2 pos, qe::Vec2 size);
qe::Image* AddImage(qe::Node* n, const std::string& sprite, qe::Color color = qe::Color::White());
qe::Text* AddLabel(qe::Node* n, const std::string& text, int size,
                   qe::Color color = qe::Color::White(), const std::string& font = "Fonts/Quicksand-Bold");
// A picture button with a centred label.
qe::Button* AddButton(qe::Node* parent, const std::string& name, qe::Vec2 pos, qe::Vec2 size,
                      const std::string& sprite, const std::string& label, int labelSize = 44);

}  // namespace ui
