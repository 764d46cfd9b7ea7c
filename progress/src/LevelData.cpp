/*
 * Turns level files into LevelData records and refuses those that cannot be played. Load() finds
 * the text under the resource root and hands it to Parse(), which maps the JSON through the
 * from_json functions and then applies CheckPlayable(). The caller's record is replaced only after
 * every check has passed. Missing pictures are merely logged, since such a level still plays.
 */
#include "progress/LevelData.h"

#include <mutex>
#include <optional>
#include <set>

#include "engine/Log.h"
#include "engine/Resources.h"

namespace {

// A static inside a function is built on first use, so other static initialisers can call this in
// any order.
std::filesystem::path& resourceRootOverride() {
  static std::filesystem::path root;
  return root;
}

// Logs each emoji name of the level that has no picture, once per name a run.
void WarnAboutMissingPictures(const qe::Resources& resources, const std::string& path, const LevelData& level) {
  static std::mutex mutex;
  static std::set<std::string, std::less<>> reported;
  auto check = [&](const std::string& name) {
    std::lock_guard lock(mutex);
    // Only names without a picture are remembered; a name whose picture exists is looked up again
    // on each load.
    if (reported.count(name) || resources.Find("EmojisNew/" + name)) return;
    reported.insert(name);
    qe::LogWarning(path + ": no picture for the emoji \"" + name + "\"; its tile shows blank");
  };
  for (const std::string& name : level.options) check(name);
  for (const Answer& answer : level.answer)
    for (const Block& block : answer.blocks)
      for (const Emoji& emoji : block.emojis) check(emoji.emojiName);
}

}  // namespace

void from_json(const nlohmann::json& j, Emoji& e) { j.at("emojiName").get_to(e.emojiName); }

void from_json(const nlohmann::json& j, Block& b) {
  j.at("emojis").get_to(b.emojis);
  j.at("emojisString").get_to(b.emojisString);
}

void from_json(const nlohmann::json& j, Answer& a) { j.at("blocks").get_to(a.blocks); }

// at() throws when a key is missing and get_to() when its kind is wrong; Parse() turns either into
// an error text.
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
  // The first answer sets the number of slots in the row. If it has 5 emojis, a later answer with
  // 4 passes and one with 6 is refused, as it could not fit.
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

bool LevelData::Parse(std::string_view text, const std::string& path, LevelData& out, std::string& error) {
  LevelData level;
  try {
    level = nlohmann::json::parse(text).get<LevelData>();
  } catch (const nlohmann::json::parse_error& e) {
    // parse_error derives from std::exception, so its handler must stay ahead of the general one
    // to be reached.
    error = path + ": not valid JSON: " + e.what();
    return false;
  } catch (const std::exception& e) {  // out_of_range (1e999, a missing key), type_error
    error = path + ": does not fit the expected record: " + e.what();
    return false;
  }
  if (std::string broken = level.CheckPlayable(); !broken.empty()) {
    error = path + ": " + broken;
    return false;
  }
  out = std::move(level);
  return true;
}

bool LevelData::Load(int fileNumber, LevelData& out, std::string& error) {
  const std::string path = Path(fileNumber);
  const qe::Resources resources(ResourceRoot());
  std::optional<std::string> text = resources.LoadText(path, &error);
  // Whichever step fails has filled in the error, and "out" is still as the caller passed it.
  if (!text || !Parse(*text, path, out, error)) return false;
  WarnAboutMissingPictures(resources, path, out);
  return true;
}

void LevelData::SetResourceRoot(const std::filesystem::path& root) { resourceRootOverride() = root; }

std::filesystem::path LevelData::ResourceRoot() {
  const std::filesystem::path& root = resourceRootOverride();
  return root.empty() ? qe::Resources::DefaultRoot() : root;
}
