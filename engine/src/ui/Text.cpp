/*
 * Turns a string with simple tags into positioned runs of text. Parse cuts it into pieces of one
 * size, Layout measures those and wraps them into lines, and Draw aligns the lines in the node's
 * rect and paints each run. With bestFit, Draw repeats Layout at smaller sizes until the lines fit
 * or minSize is reached. Widths come from the render device, so layout needs one.
 */
#include "engine/ui/Text.h"

#include <algorithm>
#include <cstdlib>

#include "engine/Node.h"

namespace qe {

namespace {

struct Piece {
  std::string utf8;
  int size;
  bool newline = false;
};

// Splits rich text into pieces of one size; "<size=N>" nests, other tags vanish
// only when they are known tags, so a lone '<' in a question stays visible.
std::vector<Piece> Parse(const std::string& s, int baseSize, bool rich) {
  std::vector<Piece> out;
  // Stack of open sizes. The base size is never popped, so back() is valid even after a stray
  // closing tag.
  std::vector<int> sizes{baseSize};
  std::string cur;
  auto flush = [&] {
    // Has to run before the stack changes, since the pending text belongs to the size in force
    // until then.
    if (!cur.empty()) out.push_back({cur, sizes.back()});
    cur.clear();
  };
  for (size_t i = 0; i < s.size(); ++i) {
    char ch = s[i];
    if (ch == '\n') {
      flush();
      out.push_back({"", sizes.back(), true});
      continue;
    }
    if (rich && ch == '<') {
      size_t close = s.find('>', i);
      if (close != std::string::npos) {
        std::string tag = s.substr(i + 1, close - i - 1);
        if (tag.rfind("size=", 0) == 0) {
          flush();
          // atoi gives 0 for text that isn't a number, which becomes size 1.
          sizes.push_back(std::max(1, std::atoi(tag.c_str() + 5)));
          i = close;
          continue;
        }
        if (tag == "/size") {
          flush();
          if (sizes.size() > 1) sizes.pop_back();
          i = close;
          continue;
        }
        if (tag == "b" || tag == "/b" || tag == "i" || tag == "/i" || tag.rfind("color=", 0) == 0 ||
            tag == "/color") {
          i = close;
          continue;
        }
      }
    }
    cur += ch;
  }
  flush();
  return out;
}

}  // namespace

std::string Text::PlainText() const {
  std::string out;
  for (auto& p : Parse(text, fontSize, richText)) out += p.newline ? "\n" : p.utf8;
  return out;
}

std::vector<Text::Line> Text::Layout(RenderDevice& device, int baseSize, float maxWidth) const {
  std::vector<Line> lines(1);
  auto measure = [&](const std::string& s, int size) {
    return device.MeasureText({font, size}, s);
  };
  auto addRun = [&](const std::string& s, int size) {
    Line& line = lines.back();
    Vec2 m = measure(s, size);
    // Neighbours of equal size merge into one run, so a line of plain text is drawn in one call.
    if (!line.runs.empty() && line.runs.back().size == size)
      line.runs.back().utf8 += s;
    else
      line.runs.push_back({s, size});
    line.width += m.x;
    line.height = std::max(line.height, float(size) * lineSpacing);
  };
  for (auto& piece : Parse(text, baseSize, richText)) {
    if (piece.newline) {
      // An empty line takes its height from the size in force at its newline.
      if (lines.back().height == 0) lines.back().height = float(piece.size) * lineSpacing;
      lines.emplace_back();
      continue;
    }
    // Word by word, keeping the blanks with the word before them.
    size_t start = 0;
    while (start < piece.utf8.size()) {
      size_t sp = piece.utf8.find(' ', start);
      // "one two" is taken as "one " and then "two".
      size_t end = sp == std::string::npos ? piece.utf8.size() : sp + 1;
      std::string word = piece.utf8.substr(start, end - start);
      std::string bare = word;
      while (!bare.empty() && bare.back() == ' ') bare.pop_back();
      if (breakLongWords && maxWidth > 0 && wrap && measure(bare, piece.size).x > maxWidth + 0.5f) {
        // As many whole characters as fit go on this line; the rest is handled next round.
        size_t cut = 0, next = 0;
        // A line that already has text offers no room, so a long word normally begins on a fresh
        // line.
        const float room = lines.back().runs.empty() ? maxWidth : 0;
        while (next < word.size()) {
          size_t n = next + 1;
          while (n < word.size() && (static_cast<unsigned char>(word[n]) & 0xC0) == 0x80) ++n;
          if (measure(word.substr(0, n), piece.size).x > room + 0.5f) break;
          cut = next = n;
        }
        // Nothing fitted: either move to an empty line and try again, or, if already on one, take
        // a single character so that the loop advances.
        if (cut == 0) {
          if (!lines.back().runs.empty()) {
            lines.emplace_back();
            continue;
          }
          while (cut < word.size() && (cut == 0 || (static_cast<unsigned char>(word[cut]) & 0xC0) == 0x80)) ++cut;
        }
        addRun(word.substr(0, cut), piece.size);
        lines.emplace_back();
        start += cut;
        continue;
      }
      if (maxWidth > 0 && wrap && !lines.back().runs.empty()) {
        std::string trimmed = word;
        while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
        // Measured without trailing blanks, which may hang past the edge: at width 100, a line of
        // 80 still takes a word of 20 plus its blank.
        if (lines.back().width + measure(trimmed, piece.size).x > maxWidth + 0.5f) {
          lines.emplace_back();
          // A lone blank that caused the wrap is dropped, so it doesn't indent the new line.
          if (word == " ") { start = end; continue; }
        }
      }
      addRun(word, piece.size);
      start = end;
    }
  }
  for (auto& l : lines)
    if (l.height == 0) l.height = float(baseSize) * lineSpacing;
  return lines;
}

Vec2 Text::PreferredSize(RenderDevice& device) const {
  Vec2 size{};
  // Width 0 turns wrapping off, so only newlines break lines.
  for (auto& l : Layout(device, fontSize, 0)) {
    size.x = std::max(size.x, l.width);
    size.y += l.height;
  }
  return size;
}

void Text::Draw(RenderDevice& device) {
  if (text.empty() || color.a <= 0.001f) return;
  Rect r = node()->LocalRect();
  int size = fontSize;
  std::vector<Line> lines = Layout(device, size, r.w);
  if (bestFit) {
    auto fits = [&](const std::vector<Line>& ls) {
      float h = 0, w = 0;
      for (auto& l : ls) { h += l.height; w = std::max(w, l.width); }
      return h <= r.h + 0.5f && w <= r.w + 0.5f;
    };
    while (size > minSize && !fits(lines)) {
      // Whole-number steps of about a tenth: 20, 18, 16, 14. Sizes set by tags don't shrink, as
      // only the base size is passed on.
      size = std::max(minSize, size * 9 / 10);
      lines = Layout(device, size, r.w);
    }
  }
  float total = 0;
  for (auto& l : lines) total += l.height;
  int a = int(alignment);
  // Relies on the enum running row by row from the upper left: 5 is row 1, column 2, middle right.
  int row = a / 3, col = a % 3;  // row 0 upper, 1 middle, 2 lower
  // Upper edge of the first line. In a rect 100 high with 40 of text, the middle row starts at 70,
  // leaving 30 above and below.
  float top = row == 0 ? r.y + r.h : row == 1 ? r.y + (r.h + total) / 2 : r.y + total;
  Affine m = node()->LocalToCanvas();
  for (auto& line : lines) {
    // Centred lines centre what shows: blanks at either end take no part.
    float lead = 0, trail = 0;
    if (col == 1 && !line.runs.empty()) {
      const Run& first = line.runs.front();
      const Run& last = line.runs.back();
      size_t a = first.utf8.find_first_not_of(' ');
      if (a != 0 && a != std::string::npos)
        lead = device.MeasureText({font, first.size}, first.utf8.substr(0, a)).x;
      size_t z = last.utf8.find_last_not_of(' ');
      if (z != std::string::npos && z + 1 < last.utf8.size())
        trail = device.MeasureText({font, last.size}, last.utf8.substr(z + 1)).x;
    }
    float x = col == 0 ? r.x : col == 1 ? r.x + (r.w - (line.width - lead - trail)) / 2 - lead : r.x + r.w - line.width;
    float lineBottom = top - line.height;
    for (auto& run : line.runs) {
      Vec2 sz = device.MeasureText({font, run.size}, run.utf8);
      // Runs of one line share a baseline area: smaller runs sit at the bottom.
      Rect box{x, lineBottom + (line.height - float(run.size) * lineSpacing) / 2, sz.x,
               float(run.size) * lineSpacing};
      // Drawn first, shifted right and down by a share of the size, so the text lies over it.
      if (outline.a > 0) {
        Rect shadow = box;
        shadow.x += run.size * 0.04f;
        shadow.y -= run.size * 0.06f;
        device.DrawText({font, run.size}, run.utf8, {m, shadow}, outline);
      }
      device.DrawText({font, run.size}, run.utf8, {m, box}, color);
      x += sz.x;
    }
    top = lineBottom;
  }
}

}  // namespace qe
