/*
 * Assembles small widgets from UiFactory pieces and sets up how their sprites stretch. The buttons
 * come back without listeners, which the caller adds. IconButton places its icon and caption by
 * the button's height, so buttons of different heights keep the same proportions.
 */
#include "MenuWidgets.h"

#include "engine/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "scene/UiFactory.h"

namespace menu {

qe::Image* Card(qe::Node* n, qe::Color tint, float borderScale) {
  qe::Image* img = ui::AddImage(n, "Art/UI/panel", tint);
  img->type = qe::Image::Type::Sliced;
  img->border = 64;
  img->borderScale = borderScale;
  return img;
}

qe::Button* IconButton(qe::Node* parent, const std::string& name, qe::Vec2 size, const std::string& sprite,
                       const std::string& icon, const std::string& caption) {
  qe::Button* b = ui::AddButton(parent, name, {0, 0}, size, sprite, "");
  b->node()->GetComponent<qe::Image>()->type = qe::Image::Type::Sliced;
  b->node()->GetComponent<qe::Image>()->border = 48;
  // The picture's face ends kLip units above its bottom edge (the darker lip
  // below it) and kTop below its top edge: the icon and caption share the face.
  constexpr float kLip = 16, kTop = 4;
  // For a height of 128 the face runs from -48 to 60, the icon from about -2 to 57 and the caption
  // from -45 to about -12. Below a height of about 93 the two would overlap.
  const float faceBottom = -size.y / 2 + kLip, faceTop = size.y / 2 - kTop;
  const float side = size.y * 0.46f, captionH = size.y * 0.26f;
  qe::Node* pic = ui::Box(b->node(), "icon", {0, faceTop - 3 - side / 2}, {side, side});
  ui::AddImage(pic, icon)->preserveAspect = true;
  qe::Node* label = ui::Box(b->node(), "caption", {0, faceBottom + 3 + captionH / 2}, {size.x - 32, captionH});
  qe::Text* t = ui::AddLabel(label, caption, int(size.y * 0.22f));
  t->bestFit = true;
  t->outline = {0, 0, 0, 0.3f};
  return b;
}

qe::Button* CloseButton(qe::Node* parent, const std::string& name, qe::Vec2 pos) {
  qe::Button* b = ui::AddButton(parent, name, pos, {86, 86}, "Art/UI/button_red", "");
  qe::Node* cross = ui::Box(b->node(), "cross", {0, 4}, {70, 70});
  // The sign is spelled as its two UTF-8 bytes, so it does not depend on the source file's
  // encoding.
  qe::Text* t = ui::AddLabel(cross, "\xC3\x97", 64);  // multiplication sign
  t->outline = {0, 0, 0, 0.3f};
  return b;
}

void Dim(qe::Node* panel, float alpha) { ui::AddImage(panel, "", {0.03f, 0.02f, 0.1f, alpha}); }

qe::Color StageColor(int stageId) {
  static constexpr unsigned kColors[] = {0xE4572E, 0xC8334A, 0xD98A12, 0x2F9E48, 0x6C4FD8, 0xE07A4F, 0xD2438A,
                                         0x4F9A26, 0xDC3F66, 0x3B3F8F, 0x169AA0, 0x5B2C8F, 0x9C7040, 0x3A7FD0};
  // Ids from 14 up start the colours again, so 14 looks like 0. The id must not be negative,
  // because % keeps the sign and would index before the table.
  return qe::Color::Hex(kColors[stageId % 14]);
}

}  // namespace menu
