/*
 * Paints a node's rectangle as a flat colour or a picture, which may keep its aspect, be cropped,
 * be partly filled or be cut into nine border pieces. Source rects are in texture pixels with rows
 * running down, while local rects have y running up, so vertical coordinates flip between them.
 * Aspect fitting comes first, slicing then returns early, and crop or fill shape what is left.
 */
#include "engine/ui/Image.h"

#include <algorithm>

#include "engine/Node.h"

namespace qe {

namespace {
Quad NodeQuad(const Node* n) { return {n->LocalToCanvas(), n->LocalRect()}; }

// Largest centred rect with the picture's proportions: a 200x100 picture in a 100x100 rect gives
// 100x50, moved up by 25.
Rect FitAspect(Rect r, const TextureInfo& tex) {
  if (tex.width <= 0 || tex.height <= 0) return r;
  float want = float(tex.width) / float(tex.height);
  if (r.w / r.h > want) {
    float w = r.h * want;
    return {r.x + (r.w - w) / 2, r.y, w, r.h};
  }
  float h = r.w / want;
  return {r.x, r.y + (r.h - h) / 2, r.w, h};
}
}  // namespace

void Image::Draw(RenderDevice& device) {
  if (color.a <= 0.001f) return;
  Quad q = NodeQuad(node());
  TextureInfo tex = sprite.empty() ? TextureInfo{} : device.Texture(sprite);
  if (!tex) {
    if (!sprite.empty()) return;  // a missing picture draws nothing
    if (type == Type::Filled) {  // a plain colour fills like a picture would
      float f = std::clamp(fillAmount, 0.f, 1.f);
      if (f <= 0) return;
      if (fillOrigin == FillOrigin::Left) q.local.w *= f;
      else q.local.h *= f;
    }
    device.DrawSolid(q, color);
    return;
  }
  if (preserveAspect) q.local = FitAspect(q.local, tex);
  if (type == Type::Sliced && border > 0) {
    DrawSliced(device, tex, q);
    return;
  }
  Rect src{0, 0, float(tex.width), float(tex.height)};
  // Trims the source and leaves the node's rect whole: a 200x100 picture on a square node reads
  // 100 columns from x 50.
  if (cropToFill && type == Type::Simple && q.local.w > 0 && q.local.h > 0) {
    const float want = q.local.w / q.local.h;
    if (src.w / src.h > want) {
      const float w = src.h * want;
      src.x = (src.w - w) / 2;
      src.w = w;
    } else {
      const float h = src.w / want;
      src.y = (src.h - h) / 2;
      src.h = h;
    }
  }
  if (type == Type::Filled) {
    float f = std::clamp(fillAmount, 0.f, 1.f);
    if (f <= 0) return;
    if (fillOrigin == FillOrigin::Left) {
      src.w *= f;
      q.local.w *= f;
    } else {
      src.y = src.h * (1 - f);  // texture rows run top-down
      src.h *= f;
      q.local.h *= f;
    }
  }
  device.DrawTexture(tex, src, q, color);
}

void Image::DrawSliced(RenderDevice& device, const TextureInfo& tex, const Quad& q) {
  // The border is capped at half the texture and its drawn size at half the node, so opposite
  // corners meet but don't overlap.
  float b = std::min({border, tex.width / 2.f, tex.height / 2.f});
  float bc = std::min({b * borderScale, q.local.w / 2, q.local.h / 2});
  float sx[4] = {0, b, tex.width - b, float(tex.width)};
  float sy[4] = {0, b, tex.height - b, float(tex.height)};  // top-down
  float dx[4] = {q.local.x, q.local.x + bc, q.local.x + q.local.w - bc, q.local.x + q.local.w};
  // Descends while sy ascends, so row 0 is the top band in both.
  float dy[4] = {q.local.y + q.local.h, q.local.y + q.local.h - bc, q.local.y + bc, q.local.y};
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      Rect src{sx[col], sy[row], sx[col + 1] - sx[col], sy[row + 1] - sy[row]};
      Rect dst{dx[col], dy[row + 1], dx[col + 1] - dx[col], dy[row] - dy[row + 1]};
      if (src.w <= 0 || src.h <= 0 || dst.w <= 0 || dst.h <= 0) continue;
      device.DrawTexture(tex, src, {q.toCanvas, dst}, color);
    }
  }
}

void RawImage::Draw(RenderDevice& device) {
  if (color.a <= 0.001f || texture.empty()) return;
  TextureInfo tex = device.Texture(texture);
  if (!tex) return;
  // uvRect measures from the bottom: y 0 with h 0.25 starts at 0.75 of the texture's height.
  Rect src{uvRect.x * tex.width, (1 - uvRect.y - uvRect.h) * tex.height, uvRect.w * tex.width,
           uvRect.h * tex.height};
  device.DrawTexture(tex, src, NodeQuad(node()), color);
}

}  // namespace qe
