#pragma once
// The level records, filled from the level files by field name.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

struct Emoji {
  std::string emojiName;
};

struct Block {
  std::vector<Emoji> emojis;
  std::string emojisString;  // for authors only; the game never reads it
};

struct Answer {
  std::vector<Block> blocks;
};

struct LevelData {
  std::string question;
  std::vector<std::string> options;
  std::vector<Answer> answer;

  // Resource path of a level file: "Levels/Level" + number.
  static std::string Path(int fileNumber);
  // Reads and maps a level file; false with a reason (path and what is wrong)
  // when the file is missing or malformed, or breaks what play relies on (no
  // answer, an answer without blocks, more than 8 emojis in the first answer).
  static bool Load(int fileNumber, LevelData& out, std::string& error);
};

struct BotNames {
  std::vector<std::string> customBotName;
};

void from_json(const nlohmann::json& j, Emoji& e);
void from_json(const nlohmann::json& j, Block& b);
void from_json(const nlohmann::json& j, Answer& a);
void from_json(const nlohmann::json& j, LevelData& l);
void from_json(const nlohmann::json& j, BotNames& b);
