/*
 * Lays pictures out as a sheet of titled sections with notes and a grid of labelled cells. Section
 * opens a part, and Note and Add fill the latest one, so Section has to come first. Render adds up
 * the part heights to size the image, then draws the parts from top to bottom.
 */
#include "ContactSheet.h"

#include <algorithm>

#include "Painter.h"

namespace {
constexpr int kMargin = 24;
constexpr int kGap = 14;
constexpr int kTitleHeight = 56;
constexpr int kNoteHeight = 26;
constexpr int kLabelHeight = 40;  // room for a label on two lines
}  // namespace

void ContactSheet::Section(const std::string& title, int cellWidth, int cellHeight) {
  parts_.push_back({title, {}, cellWidth, cellHeight, {}});
}

void ContactSheet::Note(const std::string& text) {
  // Without an open section the note is dropped silently; Add does the same with a picture.
  if (!parts_.empty()) parts_.back().notes.push_back(text);
}

void ContactSheet::Add(const Image& picture, const std::string& label) {
  if (!parts_.empty()) parts_.back().cells.push_back({picture, label});
}

int ContactSheet::Columns(const Part& p) const {
  // n cells have only n - 1 gaps, so one gap is added to the width before dividing. With a width
  // of 1000 and cells of 100 this is 966 / 114, or 8 columns. At least one column remains even
  // when a cell is wider than the sheet.
  return std::max(1, (width_ - 2 * kMargin + kGap) / (p.cellWidth + kGap));
}

// Must add up the same steps that DrawPart takes, or parts would overlap or run off the image. The
// row count rounds up: 9 cells in 8 columns need 2 rows.
int ContactSheet::Height(const Part& p) const {
  const int cols = Columns(p);
  const int rows = (static_cast<int>(p.cells.size()) + cols - 1) / cols;
  return kTitleHeight + kNoteHeight * static_cast<int>(p.notes.size()) +
         rows * (p.cellHeight + kLabelHeight + kGap) + kGap;
}

Image ContactSheet::Render(GlyphSource& glyphs) const {
  int height = kMargin;
  for (const auto& p : parts_) height += Height(p);
  Image img(width_, height + kMargin, Color::Hex(0xEEF0F5));
  int top = kMargin;
  for (const auto& p : parts_) {
    DrawPart(img, p, top, glyphs);
    top += Height(p);
  }
  return img;
}

void ContactSheet::DrawPart(Image& img, const Part& p, int top, GlyphSource& glyphs) const {
  const float wide = float(width_ - 2 * kMargin);
  Text(img, glyphs, p.title, 30, kMargin, top + 8, Color::Hex(0x2A2D3E), false, wide);
  int y = top + kTitleHeight;
  for (const auto& note : p.notes) {
    Text(img, glyphs, note, 18, kMargin, y, Color::Hex(0x9A3030), false, wide);
    y += kNoteHeight;
  }
  const int cols = Columns(p);
  for (std::size_t i = 0; i < p.cells.size(); ++i) {
    const int col = static_cast<int>(i) % cols, row = static_cast<int>(i) / cols;
    const int left = kMargin + col * (p.cellWidth + kGap);
    const int cellTop = y + row * (p.cellHeight + kLabelHeight + kGap);
    // Drawn before the picture, which then covers it except where it is transparent.
    Checker(img, left, cellTop, p.cellWidth, p.cellHeight);
    const Image& pic = p.cells[i].picture;
    if (!pic.Empty()) {
      // Fit inside the cell, never enlarged.
      const float fit = std::min({1.0f, float(p.cellWidth) / pic.Width(),
                                  float(p.cellHeight) / pic.Height()});
      // The longer side after scaling: a 200 x 100 picture in a 100 x 100 cell has a fit of 0.5
      // and a size of 100.
      const float size = std::max(pic.Width(), pic.Height()) * fit;
      Painter::DrawImage(img, pic, left + p.cellWidth / 2.0f, cellTop + p.cellHeight / 2.0f, size);
    }
    // The label may be a little wider than its cell, up to 2 pixels less than the distance between
    // cells, so neighbours do not touch.
    Label(img, glyphs, p.cells[i].label, left + p.cellWidth / 2.0f, cellTop + p.cellHeight + 3,
          float(p.cellWidth + kGap - 2));
  }
}

void ContactSheet::Label(Image& img, GlyphSource& glyphs, const std::string& text, float x,
                         float y, float maxWidth) {
  const Color colour = Color::Hex(0x3A3F55);
  const Image whole = glyphs.Label(text, 15);
  const std::size_t middle = text.size() / 2;
  // Ends up at the '_' closest to the middle, or npos without one. "red_big_apple" has its middle
  // at 6 and underscores at 3 and 7, so it breaks into "red_big_" and "apple".
  std::size_t cut = std::string::npos;
  // A long name breaks at the underscore nearest its middle.
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] == '_' && (cut == std::string::npos || (i > middle ? i - middle : middle - i) <
                                                            (cut > middle ? cut - middle : middle - cut)))
      cut = i;
  // One line is used when the text fits or cannot be broken; Text then shrinks it to maxWidth if
  // need be.
  if (whole.Width() <= maxWidth || cut == std::string::npos) {
    Text(img, glyphs, text, 15, x, y, colour, true, maxWidth);
    return;
  }
  Text(img, glyphs, text.substr(0, cut + 1), 15, x, y, colour, true, maxWidth);
  Text(img, glyphs, text.substr(cut + 1), 15, x, y + 17, colour, true, maxWidth);
}

void ContactSheet::Checker(Image& img, int left, int top, int width, int height) {
  // Transparent parts of a picture show as a checkerboard.
  for (int y = top; y < top + height && y < img.Height(); ++y)
    for (int x = left; x < left + width && x < img.Width(); ++x)
      img.At(x, y) = (((x - left) / 10 + (y - top) / 10) % 2) ? Color::Hex(0xFFFFFF)
                                                            : Color::Hex(0xDDE1EA);
}

// y is the top edge, and x is the centre or the left edge, depending on centred. Text wider than
// maxWidth is scaled down in both directions, never up.
void ContactSheet::Text(Image& img, GlyphSource& glyphs, const std::string& text, int size,
                        float x, float y, Color color, bool centred, float maxWidth) {
  if (text.empty()) return;
  const Image label = glyphs.Label(text, size);
  if (label.Empty()) return;
  const float k = std::min(1.0f, maxWidth / label.Width());
  const float w = label.Width() * k, h = label.Height() * k;
  const float cx = centred ? x : x + w / 2.0f;
  Painter::DrawImage(img, label.Tinted(color), cx, y + h / 2.0f, std::max(w, h));
}
