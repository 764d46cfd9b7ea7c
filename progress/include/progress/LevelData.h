#pragma once
// The level records, filled from the level files by field name. Every key is
// required: a file without one is refused rather than played with a blank.
#include <filesystem>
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

  // Slots of the answer row at most (the saved partial answer has this many).
  static constexpr int MAX_ANSWER_EMOJIS = 8;

  // Resource path of a level file: "Levels/Level" + number.
  static std::string Path(int fileNumber);
  // Reads and maps a level file; false with a reason (path and what is wrong)
  // when the file is missing or malformed (not JSON, a key missing or of the wrong
  // kind), or breaks what play relies on: no answer, an answer without blocks, a
  // first answer without emojis or with more than MAX_ANSWER_EMOJIS, or a later
  // answer with more emojis than the first. Never throws; out is untouched on false.
  // Each emoji name without a picture under EmojisNew/ is logged, once per name
  // in a run: its tile shows blank.
  static bool Load(int fileNumber, LevelData& out, std::string& error);
  // The same checks on the text of a level file; `path` names it in the reason.
  static bool Parse(std::string_view text, const std::string& path, LevelData& out, std::string& error);
  // The play rules above; empty when the record keeps them.
  std::string CheckPlayable() const;
  // Total emojis over the blocks of one answer.
  static int EmojiCount(const Answer& answer);

  // Where level files and the bot-names file are read from: the default resource
  // root, or the folder set here (tests; an empty path restores the default).
  static void SetResourceRoot(const std::filesystem::path& root);
  static std::filesystem::path ResourceRoot();
};

struct BotNames {
  std::vector<std::string> customBotName;

  // Resource path of the bot-names file.
  static constexpr const char* kPath = "BotNames/BotNames";
};

void from_json(const nlohmann::json& j, Emoji& e);
void from_json(const nlohmann::json& j, Block& b);
void from_json(const nlohmann::json& j, Answer& a);
void from_json(const nlohmann::json& j, LevelData& l);
void from_json(const nlohmann::json& j, BotNames& b);
