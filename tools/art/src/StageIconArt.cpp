/*
 * Paints a square stage icon from back to front: shadow, glossy tile, soft light, side motifs,
 * main motif. Later layers cover earlier ones, so the order of calls matters. Measurements are
 * fractions of `size`, which keeps the proportions the same at any resolution.
 */
#include "StageIconArt.h"

#include "Decor.h"
#include "Painter.h"

Image StageIconArt::Render(const StageTheme& theme, GlyphSource& glyphs, int size) {
  Image img(size, size);
  const float s = float(size);
  const Decor::Rect tile{s * 0.05f, s * 0.04f, s * 0.9f, s * 0.9f, s * 0.2f};
  Decor::Shadow(img, tile, s * 0.03f, s * 0.02f, 0.35f);
  Decor::GlossyRect(img, tile, theme.top.Lighter(0.1f), theme.bottom, s * 0.035f);
  const float cx = tile.left + tile.width / 2, cy = tile.top + tile.height * 0.49f;
  Painter::Glow(img, cx, cy, s * 0.36f, Color{1, 1, 1, theme.dark ? 0.35f : 0.45f});
  const auto& motifs = theme.icon;
  // Side motifs sit behind the main one, smaller and tilted outwards.
  if (motifs.size() >= 3)
    Painter::DrawImage(img, glyphs.Emoji(motifs[2]), cx + s * 0.24f, cy + s * 0.19f, s * 0.3f,
                       0.3f);
  // With two motifs only this left one is drawn beside the main motif; a third adds the right one.
  if (motifs.size() >= 2)
    Painter::DrawImage(img, glyphs.Emoji(motifs[1]), cx - s * 0.24f, cy + s * 0.2f, s * 0.3f,
                       -0.3f);
  if (!motifs.empty()) {
    const Image main = glyphs.Emoji(motifs[0]);
    // The tinted copy goes first and 4% of the size lower, so it shows below the motif as its
    // shadow.
    Painter::DrawImage(img, main.Tinted({0.1f, 0.05f, 0.2f, 0.3f}), cx, cy - s * 0.01f, s * 0.5f);
    Painter::DrawImage(img, main, cx, cy - s * 0.05f, s * 0.5f);
  }
  return img;
}
