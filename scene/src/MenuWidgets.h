#pragma once
// Widgets the menu screens share: a card panel, an icon button with a caption,
// and the colour of each stage's tile.
#include <string>

#include "engine/Math.h"

namespace qe {
class Button;
class Image;
class Node;
class Text;
}  // namespace qe

namespace menu {

// A rounded card (the 9-slice panel) tinted with `tint`.
qe::Image* Card(qe::Node* n, qe::Color tint = qe::Color::White(), float borderScale = 1);
// A picture button with an emoji (or any picture) above a caption.
qe::Button* IconButton(qe::Node* parent, const std::string& name, qe::Vec2 size, const std::string& sprite,
                       const std::string& icon, const std::string& caption);
// A close button with a cross, for the corner of a panel.
qe::Button* CloseButton(qe::Node* parent, const std::string& name, qe::Vec2 pos);
// A full-screen dim layer that swallows taps.
void Dim(qe::Node* panel, float alpha = 0.6f);
// The tile colour of a stage, matching its picture.
qe::Color StageColor(int stageId);

}  // namespace menu
