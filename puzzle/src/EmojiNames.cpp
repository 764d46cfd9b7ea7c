/*
 * Turns picture names into readable ones and keeps the setting that shows names under the tiles.
 * Names reads the catalogue on first use into a static that Readable then searches; Forget empties
 * it, so the next lookup reads the file again.
 */
#include "puzzle/EmojiNames.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <optional>
#include <unordered_map>

#include "engine/FileText.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/SettingsStore.h"
#include "progress/Global.h"

namespace {

struct Catalogue {
  bool read = false;
  std::unordered_map<std::string, std::string> readable;
};

Catalogue& Names() {
  static Catalogue c;
  if (c.read) return c;
  // Set before reading, so a missing or broken catalogue is tried and warned about once, not on
  // every lookup.
  c.read = true;
  qe::Resources resources(qe::Resources::DefaultRoot());
  std::string why;
  auto file = resources.Find("Emoji/catalogue");
  std::optional<std::string> text = file ? qe::ReadFileText(*file, &why) : std::nullopt;
  // Parsing with exceptions off yields a discarded value for bad JSON, which fails the object test
  // below just as a missing file does.
  nlohmann::json cat = text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
  if (!cat.is_object()) {
    qe::LogWarning("emoji names: no catalogue (" + (file ? why : std::string("Emoji/catalogue not found")) +
                   "); tiles are named by their pictures");
    return c;
  }
  for (auto& [name, e] : cat.items())
    if (e.is_object() && e.contains("readable") && e["readable"].is_string())
      c.readable.emplace(name, e["readable"].get<std::string>());
  return c;
}

}  // namespace

std::string EmojiNames::Readable(const std::string& pictureName) {
  const Catalogue& c = Names();
  if (auto it = c.readable.find(pictureName); it != c.readable.end()) return it->second;
  // A picture missing from the catalogue still gets a name: "red_heart" becomes "red heart".
  std::string plain = pictureName;
  std::replace(plain.begin(), plain.end(), '_', ' ');
  return plain;
}

bool EmojiNames::ShownUnderTiles() {
  qe::SettingsStore* store = Global::Store();
  return store && store->GetInt(kSettingKey, 0) == 1;
}

void EmojiNames::SetShownUnderTiles(bool shown) {
  if (qe::SettingsStore* store = Global::Store()) {
    store->SetInt(kSettingKey, shown ? 1 : 0);
    store->Save();
  }
}

void EmojiNames::Forget() { Names() = Catalogue{}; }
