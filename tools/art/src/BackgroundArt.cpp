#include "BackgroundArt.h"

#include <vector>

#include "Painter.h"
#include "Random.h"

Image BackgroundArt::Render(const StageTheme& theme, GlyphSource& glyphs, std::uint64_t seed) {
  Image img(kWidth, kHeight);
  Random rng(seed);
  const Color top = theme.dark ? theme.top : theme.top.Lighter(0.12f);
  Painter::VerticalGradient(img, top, theme.bottom);
  // Large soft lights give depth without detail.
  Painter::Glow(img, kWidth * 0.15f, kHeight * 0.12f, kWidth * 0.7f, Color{1, 1, 1, 0.16f});
  Painter::Glow(img, kWidth * 0.95f, kHeight * 0.72f, kWidth * 0.6f, Color{1, 1, 1, 0.08f});
  for (int i = 0; i < 10; ++i) {
    Painter::Glow(img, rng.Range(0, kWidth), rng.Range(0, kHeight), rng.Range(30, 90),
                  Color{1, 1, 1, rng.Range(0.04f, 0.08f)});
  }
  if (theme.scatter.empty()) return img;
  // One motif per cell of a jittered grid, offset every other row: even, calm spacing.
  const int cols = 4, rows = 7;
  const float cw = float(kWidth) / cols, ch = float(kHeight) / rows;
  const float opacity = theme.dark ? 0.16f : 0.13f;
  const int kinds = static_cast<int>(theme.scatter.size());
  std::vector<int> above(cols, -1);
  for (int r = 0; r < rows; ++r) {
    int left = -1;
    for (int c = 0; c < cols; ++c) {
      const float shift = (r % 2) ? cw * 0.5f : 0.0f;
      const float x = (c + 0.5f) * cw + shift + rng.Range(-0.3f, 0.3f) * cw;
      const float y = (r + 0.5f) * ch + rng.Range(-0.25f, 0.25f) * ch;
      const float size = rng.Range(0.4f, 0.62f) * cw;
      const float angle = rng.Range(-0.5f, 0.5f);
      // Random motifs, never the same as the neighbour on the left or above.
      int kind = rng.Below(kinds);
      for (int tries = 0; tries < kinds && (kind == left || kind == above[c]); ++tries)
        kind = (kind + 1) % kinds;
      left = above[c] = kind;
      const auto cp = theme.scatter[kind];
      Painter::DrawImage(img, glyphs.Emoji(cp), x, y, size, angle, opacity);
      // Cells of the shifted rows spill over the right edge: draw them again at the left.
      if (x + size > kWidth) Painter::DrawImage(img, glyphs.Emoji(cp), x - kWidth, y, size, angle, opacity);
    }
  }
  return img;
}
