/*
 * Collects labelled pictures for the contact sheet from a resource folder, and turns what it
 * cannot find or read into notes for the sheet instead of stopping. Avatars and level tiles share
 * one path: a name is looked up in the picture cache, then as a PNG in EmojisNew/, then as text in
 * the emoji catalogue that the emoji font draws. The catalogue and the cache are filled on first
 * use and kept for the object's life, so later sections reuse what earlier ones loaded. Level
 * files are parsed and painted here too, and a malformed one costs only its own picture.
 */
#include "SheetSources.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <nlohmann/json.hpp>

#include "Painter.h"
#include "PngFile.h"

#include <random>
#include <set>

namespace fs = std::filesystem;

namespace {

// "stage10" sorts after "stage9": compare digit runs as numbers.
bool NaturalLess(const std::string& a, const std::string& b) {
  // Both indices move together: two digit runs that meet are compared by value, other characters
  // one by one. For "stage10" and "stage9" the letters match, then 10 and 9 are compared, so
  // "stage9" comes first.
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (std::isdigit(static_cast<unsigned char>(a[i])) && std::isdigit(static_cast<unsigned char>(b[j]))) {
      std::size_t ei = i, ej = j;
      while (ei < a.size() && std::isdigit(static_cast<unsigned char>(a[ei]))) ++ei;
      while (ej < b.size() && std::isdigit(static_cast<unsigned char>(b[ej]))) ++ej;
      const auto na = std::stoull(a.substr(i, ei - i)), nb = std::stoull(b.substr(j, ej - j));
      if (na != nb) return na < nb;
      // Equal values may differ in length ("01" and "1"), so each index jumps to the end of its
      // own run.
      i = ei, j = ej;
    } else {
      if (a[i] != b[j]) return a[i] < b[j];
      ++i, ++j;
    }
  }
  // One name is used up here, and the one with less left sorts first: "stage" before "stage2".
  // Names that differ only in leading zeros count as equal.
  return a.size() - i < b.size() - j;
}

// Takes .jpg files as well as .png, and the match is case-sensitive. The error code makes a folder
// that cannot be opened give an empty list instead of an exception, which callers treat as having
// no pictures.
std::vector<fs::path> Pngs(const fs::path& dir) {
  std::vector<fs::path> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec))
    if (e.is_regular_file() && (e.path().extension() == ".png" || e.path().extension() == ".jpg")) out.push_back(e.path());
  std::sort(out.begin(), out.end(), [](const fs::path& a, const fs::path& b) {
    return NaturalLess(a.filename().string(), b.filename().string());
  });
  return out;
}

}  // namespace

// The tried flag is set before the file is opened, so a missing or bad catalogue is not read again
// for every emoji. Entries without a "chars" string are skipped, and a catalogue with no usable
// entry counts as none.
bool SheetSources::LoadCatalogue() {
  if (catalogueTried_) return !catalogue_.empty();
  catalogueTried_ = true;
  std::ifstream in(resources_ / "Emoji" / "catalogue.json");
  if (!in) return false;
  // With exceptions switched off, a syntax error gives a discarded value, which the object test
  // below rejects.
  const auto json = nlohmann::json::parse(in, nullptr, false);
  if (!json.is_object()) return false;
  for (const auto& [name, entry] : json.items())
    if (entry.is_object() && entry.contains("chars") && entry["chars"].is_string())
      catalogue_.emplace_back(name, entry["chars"].get<std::string>());
  return !catalogue_.empty();
}

Image SheetSources::EmojiPicture(const std::string& name, std::string& why) {
  if (const auto it = pictures_.find(name); it != pictures_.end()) return it->second;
  // Creates the cache entry before anything is loaded, so a name that cannot be found stays cached
  // as an empty picture and is not looked up again. The reference stays valid because a std::map
  // does not move its elements.
  Image& picture = pictures_[name];
  const fs::path file = resources_ / "EmojisNew" / (name + ".png");
  std::error_code ec;
  // A file that exists settles the matter: if it fails to load, the emoji font is not tried in its
  // place.
  if (fs::exists(file, ec)) return picture = PngFile::Load(file.string(), why);
  if (!LoadCatalogue()) {
    why = "no EmojisNew/" + name + ".png and no emoji catalogue";
    return {};
  }
  for (const auto& [n, text] : catalogue_)
    if (n == name) return picture = glyphs_.EmojiText(text);
  why = "'" + name + "' is not in the emoji catalogue";
  return {};
}

SheetSources::Found SheetSources::Avatars(const fs::path& avatarList) {
  Found found;
  std::ifstream in(avatarList);
  if (!in) {
    found.notes.push_back("No avatar list (" + avatarList.filename().string() + " not found): section skipped.");
    return found;
  }
  const auto json = nlohmann::json::parse(in, nullptr, false);
  if (!json.is_object() || !json.contains("avatars") || !json["avatars"].is_array()) {
    found.notes.push_back("The avatar list is not {\"avatars\": [names]}: section skipped.");
    return found;
  }
  int missing = 0;
  for (const auto& entry : json["avatars"]) {
    if (!entry.is_string()) continue;
    const std::string name = entry.get<std::string>();
    std::string why;
    Image img = EmojiPicture(name, why);
    // A missing avatar is still added with its name, so the sheet shows which one lacks a picture.
    // Only when all of them are missing is the section emptied below.
    if (img.Empty()) ++missing;
    found.pictures.push_back({img, name});
  }
  // The test for a non-zero count keeps an empty avatar list, where both numbers are 0, from being
  // reported as pictures that could not be found.
  if (missing && missing == static_cast<int>(found.pictures.size())) {
    found.pictures.clear();
    found.notes.push_back("No avatar picture could be found (no EmojisNew/ pictures and no emoji "
                          "catalogue yet): section skipped.");
  } else if (missing) {
    found.notes.push_back(std::to_string(missing) + " avatar pictures could not be found or drawn.");
  }
  return found;
}

SheetSources::Found SheetSources::Folder(const std::string& folder) {
  Found found;
  for (const auto& path : Pngs(resources_ / folder)) {
    std::string why;
    Image img = PngFile::Load(path.string(), why);
    // A picture that fails to load keeps its place and label, and the reason goes into the notes.
    if (img.Empty()) found.notes.push_back(why);
    found.pictures.push_back({img, path.stem().string()});
  }
  if (found.pictures.empty()) found.notes.push_back("No pictures in " + folder + "/.");
  return found;
}

SheetSources::Found SheetSources::EmojiSample(int count) {
  Found found;
  const auto files = Pngs(resources_ / "EmojisNew");
  if (!files.empty()) {
    // Takes every step-th file; with 250 files and a count of 60 the step is 4 and the indices run
    // 0, 4, ... 236. The lower bound of 1 keeps the loop moving when there are fewer files than
    // asked for. `count` is a divisor and must not be 0; main passes at least 1.
    const std::size_t step = std::max<std::size_t>(1, files.size() / count);
    for (std::size_t i = 0; i < files.size() && found.pictures.size() < std::size_t(count); i += step) {
      std::string why;
      found.pictures.push_back({PngFile::Load(files[i].string(), why), files[i].stem().string()});
    }
    found.notes.push_back(std::to_string(found.pictures.size()) + " of " +
                          std::to_string(files.size()) + " pictures in EmojisNew/.");
    return found;
  }
  if (!LoadCatalogue()) {
    found.notes.push_back("No EmojisNew/ pictures and no emoji catalogue yet: section skipped.");
    return found;
  }
  const std::size_t step = std::max<std::size_t>(1, catalogue_.size() / count);
  for (std::size_t i = 0; i < catalogue_.size() && found.pictures.size() < std::size_t(count); i += step)
    found.pictures.push_back({glyphs_.EmojiText(catalogue_[i].second), catalogue_[i].first});
  found.notes.push_back("Drawn from the emoji font (no EmojisNew/ pictures yet).");
  return found;
}

// Uses at() throughout, so a missing key, an empty answer list or a value of the wrong type
// throws; Levels() catches that and makes it a note. `answers` returns the full number of answers,
// including those not drawn, and `why` the first tile problem.
Image SheetSources::LevelPicture(const nlohmann::json& level, int& answers, std::string& why) {
  constexpr int kTile = kLevelTile, kStep = kLevelTile + 4, kWordGap = 16;
  const auto& all = level.at("answer");
  answers = static_cast<int>(all.size());
  // The pool as the board builds it: the first answer's emojis, then options to 24.
  std::vector<std::string> pool;
  // Gathers the emojis of all answers, not just the drawn ones, so an option that belongs to any
  // accepted answer is shown on green.
  std::set<std::string> correct;
  for (const auto& b : all.at(0).at("blocks"))
    for (const auto& e : b.at("emojis")) pool.push_back(e.at("emojiName").get<std::string>());
  for (const auto& o : level.at("options")) {
    // The limit applies to the options only; the first answer's emojis are in the pool already,
    // whatever their number.
    if (pool.size() >= 24) break;
    pool.push_back(o.get<std::string>());
  }
  for (const auto& a : all)
    for (const auto& b : a.at("blocks"))
      for (const auto& e : b.at("emojis")) correct.insert(e.at("emojiName").get<std::string>());

  const int rows = std::min<int>(answers, kLevelAnswerRows);
  // The height follows the rows drawn: three answers give 3 * 44 + 14 = 146 for the pool's top and
  // 146 + 88 = 234 in all. Eight rows give 454, which is kLevelPictureHeight.
  const int poolTop = rows * kStep + 14;
  Image img(kLevelPictureWidth, poolTop + 2 * kStep, Color::Hex(0xFFFFFF));
  const auto tile = [&](const std::string& name, float x, float y) {
    std::string problem;
    const Image pic = EmojiPicture(name, problem);
    if (pic.Empty()) {
      // Keeps the first problem only, so a level gets one note however many of its tiles are
      // missing.
      if (why.empty()) why = problem;
      return;
    }
    Painter::DrawImage(img, pic, x + kTile / 2.f, y + kTile / 2.f, kTile);
  };
  const auto band = [&](int left, int top, int width, int height, Color c) {
    // Clipped to the picture, so a pool that runs past its two rows does not write outside the
    // image.
    for (int y = std::max(0, top); y < std::min(img.Height(), top + height); ++y)
      for (int x = std::max(0, left); x < std::min(img.Width(), left + width); ++x) img.At(x, y) = c;
  };
  band(0, 0, img.Width(), kStep, Color::Hex(0xFFF4D6));  // the first answer
  for (int r = 0; r < rows; ++r) {
    float x = 2;
    for (const auto& b : all.at(r).at("blocks")) {
      for (const auto& e : b.at("emojis")) {
        tile(e.at("emojiName").get<std::string>(), x, r * kStep + 2.f);
        x += kStep;
      }
      // Added to the normal step after each word: a first word of two emojis sits at 2 and 46, and
      // the next word starts at 106.
      x += kWordGap;
    }
  }
  band(0, poolTop - 8, img.Width(), 2, Color::Hex(0x9AA0B4));
  for (std::size_t i = 0; i < pool.size(); ++i) {
    // Twelve tiles of 44 fill the picture's width of 528, so 24 make two rows; tile 13 lands at
    // left 44 in the second. The backing square is 42 wide, which leaves a 1 pixel rim round the
    // tile and a gap of 2 to the next.
    const int left = int(i % 12) * kStep, top = poolTop + int(i / 12) * kStep;
    band(left, top, kStep - 2, kStep - 2, correct.count(pool[i]) ? Color::Hex(0xCDEFD2) : Color::Hex(0xE6E8EE));
    tile(pool[i], left + 1.f, top + 1.f);
  }
  return img;
}

SheetSources::Found SheetSources::Levels(const std::vector<int>& numbers) {
  Found found;
  for (int n : numbers) {
    const fs::path file = resources_ / "Levels" / ("Level" + std::to_string(n) + ".json");
    std::ifstream in(file);
    if (!in) {
      found.notes.push_back("Level" + std::to_string(n) + ": no such level file");
      continue;
    }
    std::string why;
    // Each level has its own try block, so one that cannot be parsed or lacks a field becomes a
    // note and the rest are still drawn.
    try {
      const nlohmann::json level = nlohmann::json::parse(in);
      int answers = 0;
      Image picture = LevelPicture(level, answers, why);
      // Built after the picture because LevelPicture() sets `answers`. A level 12 with 11 answers
      // ends in "(+3 answers)".
      std::string label = std::to_string(n) + ": " + level.at("question").get<std::string>();
      if (answers > kLevelAnswerRows) label += " (+" + std::to_string(answers - kLevelAnswerRows) + " answers)";
      found.pictures.push_back({std::move(picture), label});
      if (!why.empty()) found.notes.push_back("Level" + std::to_string(n) + ": " + why);
    } catch (const std::exception& e) {
      found.notes.push_back("Level" + std::to_string(n) + ": " + e.what());
    }
  }
  return found;
}

SheetSources::Found SheetSources::LevelSample(int count, unsigned seed) {
  Found found;
  std::vector<int> numbers;
  for (int n = 1; n <= 1400; ++n)
    if (fs::exists(resources_ / "Levels" / ("Level" + std::to_string(n) + ".json"))) numbers.push_back(n);
  if (numbers.empty()) {
    found.notes.push_back("No level files in Levels/ yet: section skipped.");
    return found;
  }
  std::mt19937 rng(seed);
  // Shuffling, cutting to `count` and sorting again picks a random subset without repeats, shown
  // in number order. The same seed picks the same levels as long as the set of files and the
  // standard library stay the same.
  std::shuffle(numbers.begin(), numbers.end(), rng);
  numbers.resize(std::min<std::size_t>(numbers.size(), std::size_t(count)));
  std::sort(numbers.begin(), numbers.end());
  // This replaces `found` as a whole, so the note on the choice has to be added afterwards. It
  // counts the pictures drawn, which is fewer than the levels chosen when some could not be read.
  found = Levels(numbers);
  found.notes.push_back(std::to_string(found.pictures.size()) + " levels chosen at random (seed " +
                        std::to_string(seed) + ").");
  return found;
}
