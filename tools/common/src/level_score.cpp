/*
 * Rates a level's difficulty from its JSON and condenses a list of values into averages. The score
 * adds up the first answer's distinct tiles, how indirectly the tiles spell their words, the pool
 * size and the pool tiles that resemble the answer. Directness comes from comparing each tile's
 * catalogue name, or its glossary entry, with the word it spells.
 */
#include "quibbly_tools/level_score.h"

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>
#include <set>

#include "quibbly_tools/catalogue.h"
#include "quibbly_tools/content_table.h"
#include "quibbly_tools/glossary.h"
#include "quibbly_tools/level_source.h"

namespace quibbly::tools {
namespace {

constexpr double kIndirectWeight = 4.0;
constexpr double kPoolWeight = 0.1;
constexpr double kNearMissWeight = 0.15;
constexpr double kStandInLiteral = 0.75;

// A plural's singular, roughly: BERRIES -> BERRY, BOXES -> BOX, CATS -> CAT.
std::string Singular(const std::string& w) {
  // The length tests spare short words: TIES is too short for the IES rule and falls through to
  // the last one, giving TIE, while BUS and GLASS stay as they are.
  if (w.size() > 4 && w.ends_with("IES")) return w.substr(0, w.size() - 3) + "Y";
  if (w.size() > 4 && (w.ends_with("XES") || w.ends_with("SHES") || w.ends_with("CHES")))
    return w.substr(0, w.size() - 2);
  if (w.size() > 3 && w.ends_with('S') && !w.ends_with("SS")) return w.substr(0, w.size() - 1);
  return w;
}

// The words of a catalogue name in capitals ("cat face" -> CAT, FACE).
std::vector<std::string> NameWords(const std::string& readable) {
  std::vector<std::string> out;
  std::string cur;
  // The added space ends the last word, which would otherwise never be pushed.
  for (char c : readable + " ") {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      cur += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    } else if (!cur.empty()) {
      out.push_back(cur);
      cur.clear();
    }
  }
  return out;
}

}  // namespace

LevelScorer::LevelScorer(const Catalogue& catalogue, const Glossary* glossary)
    : catalogue_(catalogue), glossary_(glossary) {}

// The glossary is asked first, so a listed tile rates 0.75 even if its name matches the word.
// Otherwise a name match gives 1, and no match or an unknown tile gives 0.
double LevelScorer::Literal(const std::string& tile, const std::string& word) const {
  if (glossary_) {
    if (const GlossaryEntry* e = glossary_->Find(word);
        e && std::find(e->tiles.begin(), e->tiles.end(), tile) != e->tiles.end()) {
      return kStandInLiteral;
    }
  }
  const CatalogueEntry* entry = catalogue_.Find(tile);
  if (!entry) return 0;
  const std::string singular = Singular(word);
  for (const auto& n : NameWords(entry->readable)) {
    if (Singular(n) == singular) return 1;
    // Finds parts of compounds, such as "ball" in FOOTBALL. Names under three letters are left out
    // because they turn up inside unrelated words.
    if (n.size() >= 3 && (word.find(n) != std::string::npos || word.find(Singular(n)) != std::string::npos))
      return 1;
  }
  return 0;
}

// Returns false with a reason when the JSON lacks a needed part. By then out may already hold the
// question, so read it only after true.
bool LevelScorer::Score(std::string_view json_text, LevelScore& out, std::string& error) const {
  using nlohmann::json;
  json root;
  try {
    root = json::parse(json_text);
    out.question = root.at("question").get<std::string>();
    const auto words = SplitWords(out.question);
    std::vector<std::string> keys;
    for (const auto& w : words) keys.push_back(WordKey(w));
    std::vector<std::string> options = root.at("options").get<std::vector<std::string>>();
    const json& answers = root.at("answer");
    if (!answers.is_array() || answers.empty()) {
      error = "no answers";
      return false;
    }
    std::vector<std::string> first;
    double best_literal = -1;
    for (const auto& a : answers) {
      const json& blocks = a.at("blocks");
      if (blocks.size() != keys.size()) {
        error = "an answer's words differ from the question's";
        return false;
      }
      double literal = 0;
      int tiles = 0;
      std::vector<std::string> names;
      for (std::size_t i = 0; i < blocks.size(); ++i) {
        for (const auto& e : blocks[i].at("emojis")) {
          names.push_back(e.at("emojiName").get<std::string>());
          literal += Literal(names.back(), keys[i]);
          ++tiles;
        }
      }
      if (first.empty()) first = names;
      // The most direct answer counts: averages of 0.5 and 0.75 per tile leave an indirectness of
      // 0.25.
      if (tiles > 0) best_literal = std::max(best_literal, literal / tiles);
    }
    if (first.empty()) {
      error = "the first answer has no emojis";
      return false;
    }
    const auto pool = BuildPool(first, options);
    std::set<std::string> subgroups;
    for (const auto& n : first)
      if (const auto* e = catalogue_.Find(n)) subgroups.insert(e->subgroup);
    int near = 0;
    // Starts after the first answer's tiles, which BuildPool puts at the front, so only the added
    // options count as near misses.
    for (std::size_t p = first.size(); p < pool.size(); ++p) {
      const auto* e = catalogue_.Find(pool[p]);
      if (e && subgroups.count(e->subgroup)) ++near;
    }
    out.slots = static_cast<int>(first.size());
    out.distinct = static_cast<int>(std::set<std::string>(first.begin(), first.end()).size());
    out.words = static_cast<int>(keys.size());
    out.pool = static_cast<int>(pool.size());
    out.near_misses = near;
    out.indirect = 1.0 - std::max(0.0, best_literal);
    // For example, 4 distinct tiles, indirectness 0.5, a pool of 24 and 2 near misses give 4 + 2 +
    // 2.4 + 0.3 = 8.7.
    out.score = out.distinct + kIndirectWeight * out.indirect + kPoolWeight * out.pool + kNearMissWeight * near;
    return true;
  } catch (const json::exception& e) {
    error = e.what();
    return false;
  }
}

std::vector<double> Curve(const std::vector<double>& values, int parts) {
  std::vector<double> out;
  if (parts <= 0 || values.empty()) return out;
  for (int p = 0; p < parts; ++p) {
    // Ten values in four parts split at 0, 2, 5, 7 and 10. With more parts than values some are
    // empty and skipped, so the result can be shorter than parts.
    const std::size_t from = values.size() * p / parts, to = values.size() * (p + 1) / parts;
    if (from >= to) continue;
    double sum = 0;
    for (std::size_t i = from; i < to; ++i) sum += values[i];
    out.push_back(sum / static_cast<double>(to - from));
  }
  return out;
}

}  // namespace quibbly::tools
