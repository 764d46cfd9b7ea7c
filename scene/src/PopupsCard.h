#pragma once
// The common frame of a popup: a controller node over the whole canvas, a
// hidden panel that dims the screen, and a card with a title and a close
// button. Also the labelled buttons and texts the popups put on their cards.
#include <string>

#include "engine/Math.h"

namespace qe {
class Button;
class Node;
class Text;
}  // namespace qe

namespace popups {

constexpr unsigned kTitleColor = 0x4B3F9E;
// One face per role across the game: titles, button labels and figures in the
// rounded display face, messages in the text face.
constexpr const char* kTitleFont = "Fonts/Quicksand-Bold";
constexpr unsigned kTextColor = 0x5B5490;

struct Card {
  qe::Node* owner = nullptr;  // carries the controller, always active
  qe::Node* popup = nullptr;  // the panel that shows and hides (inactive when built)
  qe::Node* card = nullptr;
  qe::Text* title = nullptr;
  qe::Button* close = nullptr;
};

// `name` names the controller's node; the card is `size` canvas units.
Card BuildCard(qe::Node* canvas, const std::string& name, qe::Vec2 size);
qe::Text* AddText(qe::Node* parent, const std::string& name, qe::Vec2 pos, qe::Vec2 size, int fontSize,
                  qe::Color color = qe::Color::Hex(kTextColor));
qe::Button* AddCardButton(qe::Node* card, const std::string& name, qe::Vec2 pos, const std::string& sprite,
                          const std::string& label);
// The label of a button made by AddCardButton.
qe::Text* LabelOf(qe::Button* b);

}  // namespace popups
