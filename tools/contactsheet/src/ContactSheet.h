#pragma once
#include <string>
#include <vector>

#include "GlyphSource.h"
#include "Image.h"

// Lays out labelled thumbnails in titled sections, one section after another, each a
// grid of equal cells that wraps at the sheet's width.
class ContactSheet {
 public:
  explicit ContactSheet(int width) : width_(width) {}

  // Starts a section whose thumbnails fit in cells of `cellWidth` x `cellHeight`.
  void Section(const std::string& title, int cellWidth, int cellHeight);
  // A note line under the current section's title (why something is missing).
  void Note(const std::string& text);
  void Add(const Image& picture, const std::string& label);

  Image Render(GlyphSource& glyphs) const;

 private:
  struct Cell {
    Image picture;
    std::string label;
  };
  struct Part {
    std::string title;
    std::vector<std::string> notes;
    int cellWidth = 0, cellHeight = 0;
    std::vector<Cell> cells;
  };
  int Columns(const Part& p) const;
  int Height(const Part& p) const;
  void DrawPart(Image& img, const Part& p, int top, GlyphSource& glyphs) const;
  // A thumbnail's label, centred at x, on two lines when it is too long for one.
  static void Label(Image& img, GlyphSource& glyphs, const std::string& text, float x, float y,
                    float maxWidth);
  static void Checker(Image& img, int left, int top, int width, int height);
  // Draws a line of text at (x, y) (its top; its left, or its centre when `centred`),
  // shrunk to `maxWidth` when longer.
  static void Text(Image& img, GlyphSource& glyphs, const std::string& text, int size, float x,
                   float y, Color color, bool centred, float maxWidth);

  int width_;
  std::vector<Part> parts_;
};
