#pragma once
// A text label. Supports "<size=N>...</size>" rich-text runs, several lines
// ('\n' and word wrap), alignment, best fit (shrinks to fit its rectangle), and
// colour emoji: the renderer draws emoji code points with the emoji font.
#include <string>
#include <vector>

#include "engine/ui/Graphic.h"
#include "engine/ui/RenderDevice.h"

namespace qe {

class Text : public Cloneable<Text, Graphic> {
 public:
  enum class Align { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight,
                     LowerLeft, LowerCenter, LowerRight };

  std::string text;
  std::string font = "Fonts/Quicksand-Bold";
  int fontSize = 40;
  Align alignment = Align::MiddleCenter;
  bool richText = true;
  bool wrap = true;
  bool bestFit = false;
  int minSize = 10;
  float lineSpacing = 1.1f;
  // A word wider than the whole line (a link) is broken between characters
  // instead of running past the edge or shrinking the text.
  bool breakLongWords = false;
  Color outline = Color::Clear();  // drawn as a soft shadow offset when alpha > 0

  Text() { raycastTarget = false; }
  void Draw(RenderDevice& device) override;
  // Rendered size of the text at its font size (width of the longest line).
  Vec2 PreferredSize(RenderDevice& device) const;

  struct Run {
    std::string utf8;
    int size;
  };
  struct Line {
    std::vector<Run> runs;
    float width = 0, height = 0;
  };
  // Splits the text into lines of sized runs that fit maxWidth (0: no wrap).
  std::vector<Line> Layout(RenderDevice& device, int baseSize, float maxWidth) const;
  // The text without rich-text tags.
  std::string PlainText() const;
};

}  // namespace qe
