// quibbly-contactsheet --resources DIR --out FILE.png --emoji-font FILE --label-font FILE
//                      [--avatars FILE] [--emoji-sample N]
//                      [--level-sample N] [--level-seed S]
// Draws one review sheet of a build's pictures. The avatar list defaults to
// DIR/Avatars/avatars.json.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "ContactSheet.h"
#include "PngFile.h"
#include "SheetSources.h"

namespace {

struct Options {
  std::string resources, out, emojiFont, labelFont, avatars;
  int emojiSample = 60;
  int levelSample = 30;
  unsigned levelSeed = 1;
};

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

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!Parse(argc, argv, o)) {
    std::fprintf(stderr,
                 "usage: quibbly-contactsheet --resources DIR --out FILE.png --emoji-font FILE "
                 "--label-font FILE [--avatars FILE] [--emoji-sample N] [--level-sample N] [--level-seed S]\n");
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
  ContactSheet sheet(1800);
  AddSection(sheet, "Avatars", 96, 96, sources.Avatars(avatars));
  AddSection(sheet, "Stage pictures (Art/Stages)", 160, 160, sources.Folder("Art/Stages"));
  AddSection(sheet, "Backgrounds (Art/Backgrounds)", 144, 256, sources.Folder("Art/Backgrounds"));
  AddSection(sheet, "Interface (Art/UI)", 200, 160, sources.Folder("Art/UI"));
  AddSection(sheet, "Emoji sample (EmojisNew)", 80, 80, sources.EmojiSample(o.emojiSample));
  if (o.levelSample > 0)
    AddSection(sheet, "Levels (question and first answer)", 560, 64,
               sources.LevelSample(o.levelSample, o.levelSeed));
  if (!PngFile::Save(sheet.Render(glyphs), o.out, error)) {
    std::fprintf(stderr, "quibbly-contactsheet: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
