#include "progress/LevelData.h"

#include "engine/Resources.h"

#include <optional>

namespace {

std::filesystem::path& resourceRootOverride() {
  static std::filesystem::path root;
  return root;
}

}  // namespace

void from_json(const nlohmann::json& j, Emoji& e) { j.at("emojiName").get_to(e.emojiName); }

void from_json(const nlohmann::json& j, Block& b) {
  j.at("emojis").get_to(b.emojis);
  j.at("emojisString").get_to(b.emojisString);
}

void from_json(const nlohmann::json& j, Answer& a) { j.at("blocks").get_to(a.blocks); }

void from_json(const nlohmann::json& j, LevelData& l) {
  j.at("question").get_to(l.question);
  j.at("options").get_to(l.options);
  j.at("answer").get_to(l.answer);
}

void from_json(const nlohmann::json& j, BotNames& b) { j.at("customBotName").get_to(b.customBotName); }

std::string LevelData::Path(int fileNumber) { return "Levels/Level" + std::to_string(fileNumber); }

int LevelData::EmojiCount(const Answer& answer) {
  int count = 0;
  for (const Block& block : answer.blocks) count += int(block.emojis.size());
  return count;
}

std::string LevelData::CheckPlayable() const {
  if (answer.empty()) return "has no answer";
  for (size_t i = 0; i < answer.size(); ++i)
    if (answer[i].blocks.empty()) return "answer " + std::to_string(i) + " has no blocks";
  int slots = EmojiCount(answer[0]);
  if (slots == 0) return "the first answer has no emojis";
  if (slots > MAX_ANSWER_EMOJIS)
    return "the first answer has " + std::to_string(slots) + " emojis, more than " +
           std::to_string(MAX_ANSWER_EMOJIS);
  for (size_t i = 1; i < answer.size(); ++i) {
    int n = EmojiCount(answer[i]);
    if (n > slots)
      return "answer " + std::to_string(i) + " has " + std::to_string(n) + " emojis, more than the " +
             std::to_string(slots) + " slots of the first";
  }
  return {};
}

bool LevelData::Load(int fileNumber, LevelData& out, std::string& error) {
  const std::string path = Path(fileNumber);
  std::optional<LevelData> level;
  try {
    level = qe::Resources(ResourceRoot()).LoadJson<LevelData>(path, &error);
  } catch (const std::exception& e) {
    error = path + ": " + e.what();
    return false;
  }
  if (!level) return false;
  if (std::string broken = level->CheckPlayable(); !broken.empty()) {
    error = path + ": " + broken;
    return false;
  }
  out = std::move(*level);
  return true;
}

void LevelData::SetResourceRoot(const std::filesystem::path& root) { resourceRootOverride() = root; }

std::filesystem::path LevelData::ResourceRoot() {
  const std::filesystem::path& root = resourceRootOverride();
  return root.empty() ? qe::Resources::DefaultRoot() : root;
}
