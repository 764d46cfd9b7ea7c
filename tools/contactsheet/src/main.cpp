// quibbly-contactsheet --resources DIR --out FILE.png --emoji-font FILE --label-font FILE
//                      [--avatars FILE] [--emoji-sample N]
//                      [--level-sample N] [--level-seed S] [--levels N,N,...]
// Draws one review sheet of a build's pictures. The avatar list defaults to
// DIR/Avatars/avatars.json. With --levels the sheet shows only those levels, each with
// every accepted answer and the whole pool that reaches the board.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ContactSheet.h"
#include "PngFile.h"
#include "SheetSources.h"

namespace {

struct Options {
  std::string resources, out, emojiFont, labelFont, avatars;
  int emojiSample = 60;
  int levelSample = 30;
  unsigned levelSeed = 1;
  std::vector<int> levels;  // --levels: only these levels
};

// "12,40-45" -> 12 40 41 42 43 44 45; false on anything else.
bool ParseLevelList(const std::string& text, std::vector<int>& out) {
  std::size_t start = 0;
  while (start <= text.size()) {
    const auto comma = text.find(',', start);
    const std::string part = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    const auto dash = part.find('-');
    char* end = nullptr;
    const long first = std::strtol(part.c_str(), &end, 10);
    long last = first;
    if (dash != std::string::npos) last = std::strtol(part.c_str() + dash + 1, &end, 10);
    if (part.empty() || *end != '\0' || first < 1 || last < first || last - first > 1400) return false;
    for (long n = first; n <= last; ++n) out.push_back(int(n));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return !out.empty();
}

bool Parse(int argc, char** argv, Options& o) {
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i], v = argv[i + 1];
    if (a == "--resources") o.resources = v;
    else if (a == "--out") o.out = v;
    else if (a == "--emoji-font") o.emojiFont = v;
    else if (a == "--label-font") o.labelFont = v;
    else if (a == "--avatars") o.avatars = v;
    else if (a == "--emoji-sample") o.emojiSample = std::max(1, std::atoi(v.c_str()));
    else if (a == "--level-sample") o.levelSample = std::max(0, std::atoi(v.c_str()));
    else if (a == "--level-seed") o.levelSeed = unsigned(std::strtoul(v.c_str(), nullptr, 10));
    else if (a == "--levels") {
      if (!ParseLevelList(v, o.levels)) return false;
    }
    else return false;
  }
  if (argc % 2 == 0) return false;
  return !o.resources.empty() && !o.out.empty() && !o.emojiFont.empty() && !o.labelFont.empty();
}

void AddSection(ContactSheet& sheet, const std::string& title, int w, int h,
                const SheetSources::Found& found) {
  sheet.Section(title, w, h);
  for (const auto& note : found.notes) sheet.Note(note);
  for (const auto& p : found.pictures) sheet.Add(p.image, p.label);
}

// Cells of a levels-only sheet are as tall as its tallest level, not room for eight
// answers: most levels have one to three, and a fixed cell left the sheet mostly
// empty, so that a viewer had to scale it down until the tiles were hard to tell apart.
int TallestPicture(const SheetSources::Found& found, int fallback) {
  int tallest = 0;
  for (const auto& p : found.pictures) tallest = std::max(tallest, p.image.Height());
  return tallest > 0 ? tallest : fallback;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!Parse(argc, argv, o)) {
    std::fprintf(stderr,
                 "usage: quibbly-contactsheet --resources DIR --out FILE.png --emoji-font FILE "
                 "--label-font FILE [--avatars FILE] [--emoji-sample N] [--level-sample N] [--level-seed S] "
                 "[--levels N,N-M,...]\n");
    return 2;
  }
  GlyphSource glyphs;
  std::string error;
  if (!glyphs.Open(o.emojiFont, o.labelFont, error)) {
    std::fprintf(stderr, "quibbly-contactsheet: %s\n", error.c_str());
    return 1;
  }
  const std::filesystem::path res(o.resources);
  const std::filesystem::path avatars = o.avatars.empty() ? res / "Avatars" / "avatars.json"
                                                          : std::filesystem::path(o.avatars);
  SheetSources sources(res, glyphs);
  constexpr int kLevelCellWidth = SheetSources::kLevelPictureWidth;
  constexpr int kLevelCellHeight = SheetSources::kLevelPictureHeight;
  if (!o.levels.empty()) {
    ContactSheet sheet(2 * kLevelCellWidth + 80);
    const SheetSources::Found levels = sources.Levels(o.levels);
    AddSection(sheet, "Levels: every accepted answer (the first on a pale band), then the pool "
                      "(answer tiles on green)", kLevelCellWidth, TallestPicture(levels, kLevelCellHeight), levels);
    if (!PngFile::Save(sheet.Render(glyphs), o.out, error)) {
      std::fprintf(stderr, "quibbly-contactsheet: %s\n", error.c_str());
      return 1;
    }
    return 0;
  }
  ContactSheet sheet(1800);
  AddSection(sheet, "Avatars", 96, 96, sources.Avatars(avatars));
  AddSection(sheet, "Stage pictures (Art/Stages)", 160, 160, sources.Folder("Art/Stages"));
  AddSection(sheet, "Backgrounds (Art/Backgrounds)", 144, 256, sources.Folder("Art/Backgrounds"));
  AddSection(sheet, "Interface (Art/UI)", 200, 160, sources.Folder("Art/UI"));
  AddSection(sheet, "Emoji sample (EmojisNew)", 80, 80, sources.EmojiSample(o.emojiSample));
  if (o.levelSample > 0)
    AddSection(sheet, "Levels (every accepted answer, then the pool)", kLevelCellWidth, kLevelCellHeight,
               sources.LevelSample(o.levelSample, o.levelSeed));
  if (!PngFile::Save(sheet.Render(glyphs), o.out, error)) {
    std::fprintf(stderr, "quibbly-contactsheet: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
