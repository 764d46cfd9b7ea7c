#pragma once
// Every tile's picture has a name in plain words ("ice", "red heart", "man
// astronaut"): the readable name of the emoji catalogue the content pipeline
// builds (Emoji/catalogue), read once. A picture the catalogue does not know
// reads as its file name with spaces.
//
// "Show emoji names" (the stored setting showEmojiNames) writes the name under
// every pool tile.
#include <string>

class EmojiNames {
 public:
  static constexpr const char* kSettingKey = "showEmojiNames";

  static std::string Readable(const std::string& pictureName);
  static bool ShownUnderTiles();
  static void SetShownUnderTiles(bool shown);
  // Tests: forget the catalogue so that the next call reads it again.
  static void Forget();
};
