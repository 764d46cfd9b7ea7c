#pragma once
#include <filesystem>
#include <nlohmann/json.hpp>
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
  // `count` levels drawn at random (seeded) from Levels/: each picture is the first
  // answer's emojis, word by word, labelled with the level number and question.
  Found LevelSample(int count, unsigned seed);

 private:
  Image EmojiPicture(const std::string& name, std::string& why);
  Image AnswerStrip(const nlohmann::json& level, std::string& why);
  bool LoadCatalogue();

  std::filesystem::path resources_;
  GlyphSource& glyphs_;
  bool catalogueTried_ = false;
  std::vector<std::pair<std::string, std::string>> catalogue_;  // name, text
};
