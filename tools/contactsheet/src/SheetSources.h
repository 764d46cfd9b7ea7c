#pragma once
#include <filesystem>
#include <nlohmann/json.hpp>
#include <map>
#include <string>
#include <vector>

#include "GlyphSource.h"
#include "Image.h"

// Finds the pictures of a build's resource folder for the contact sheet. Missing
// inputs are not errors: they come back as notes that the sheet shows.
class SheetSources {
 public:
  struct Picture {
    Image image;
    std::string label;
  };
  struct Found {
    std::vector<Picture> pictures;
    std::vector<std::string> notes;
  };

  SheetSources(std::filesystem::path resources, GlyphSource& glyphs)
      : resources_(std::move(resources)), glyphs_(glyphs) {}

  // Avatars named in the avatar list, from EmojisNew/ or else drawn from the emoji
  // font through the emoji catalogue.
  Found Avatars(const std::filesystem::path& avatarList);
  // Every PNG in a folder under the resources, in natural order (stage2 before stage10).
  Found Folder(const std::string& folder);
  // Up to `count` emoji pictures spread evenly over the whole set.
  Found EmojiSample(int count);
  // `count` levels drawn at random (seeded) from Levels/, as Levels() draws them.
  Found LevelSample(int count, unsigned seed);
  // The given levels from Levels/, each picture labelled with the level number and
  // question: one row per accepted answer (word by word, the first answer on a pale
  // band), then the whole pool that reaches the board, as the game builds it (the
  // first answer's emojis, then options up to 24 tiles), answer tiles on green and
  // decoys on grey.
  Found Levels(const std::vector<int>& numbers);

  static constexpr int kLevelTile = 40;          // tile size in a level picture
  static constexpr int kLevelAnswerRows = 8;     // answers drawn; the label counts the rest
  static constexpr int kLevelPictureWidth = 12 * (kLevelTile + 4);
  static constexpr int kLevelPictureHeight = (kLevelAnswerRows + 2) * (kLevelTile + 4) + 14;

 private:
  Image EmojiPicture(const std::string& name, std::string& why);
  Image LevelPicture(const nlohmann::json& level, int& answers, std::string& why);
  bool LoadCatalogue();

  std::filesystem::path resources_;
  GlyphSource& glyphs_;
  bool catalogueTried_ = false;
  std::vector<std::pair<std::string, std::string>> catalogue_;  // name, text
  std::map<std::string, Image> pictures_;  // emoji pictures already loaded
};
