/*
 * Draws a sprite stretched over the node's own rectangle, moved by the offset, but only while
 * lifted is set and the color is not practically transparent.
 */
#include "puzzle/TileShadow.h"

#include "engine/Node.h"
#include "engine/ui/RenderDevice.h"

void TileShadow::Draw(qe::RenderDevice& device) {
  if (!lifted || color.a <= 0.001f || sprite.empty()) return;
  qe::TextureInfo tex = device.Texture(sprite);
  if (!tex) return;
  qe::Rect r = node()->LocalRect();
  r.x += offset.x;
  r.y += offset.y;
  device.DrawTexture(tex, {0, 0, float(tex.width), float(tex.height)}, {node()->LocalToCanvas(), r}, color);
}
