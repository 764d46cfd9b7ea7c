/*
 * Helpers from which the screen builders put their node trees together: Panel and Box make nodes,
 * AddImage and AddLabel dress an existing one, and AddButton combines them. Each returns what it
 * made, so the caller can go on to change anchors, slicing or outline.
 */
#include "scene/UiFactory.h"

#include "engine/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace ui {

qe::Node* Panel(qe::Node* parent, const std::string& name) {
  qe::Node* n = parent->AddChild(name);
  n->rect.Stretch();
  return n;
}

qe::Node* Box(qe::Node* parent, const std::string& name, qe::Vec2 pos, qe::Vec2 size) {
  // The anchors are left at their defaults; a caller that wants an edge, as TopBox does, sets them
  // afterwards.
  qe::Node* n = parent->AddChild(name);
  n->rect.anchoredPosition = pos;
  n->rect.sizeDelta = size;
  return n;
}

qe::Image* AddImage(qe::Node* n, const std::string& sprite, qe::Color color) {
  auto* img = n->AddComponent<qe::Image>();
  img->sprite = sprite;
  img->color = color;
  return img;
}

qe::Text* AddLabel(qe::Node* n, const std::string& text, int size, qe::Color color,
                   const std::string& font) {
  auto* t = n->AddComponent<qe::Text>();
  t->text = text;
  t->fontSize = size;
  t->color = color;
  t->font = font;
  return t;
}

qe::Button* AddButton(qe::Node* parent, const std::string& name, qe::Vec2 pos, qe::Vec2 size,
                      const std::string& sprite, const std::string& label, int labelSize) {
  qe::Node* n = Box(parent, name, pos, size);
  AddImage(n, sprite);
  auto* b = n->AddComponent<qe::Button>();
  qe::Node* text = Panel(n, "Text");
  // On a stretched node a negative size is an inset: the text gets 20 less width and 8 less height
  // than the button.
  text->rect.sizeDelta = {-20, -8};
  auto* t = AddLabel(text, label, labelSize);
  t->outline = qe::Color{0, 0, 0, 0.25f};
  t->bestFit = true;
  return b;
}

}  // namespace ui
