#include "quibbly_tools/glossary.h"

#include <regex>

#include "quibbly_tools/content_table.h"

namespace quibbly::tools {

Glossary Glossary::Parse(std::string_view text, const std::string& file, const NameCheck& known,
                         std::vector<Diagnostic>& diags) {
  Glossary g;
  for (const auto& entry : ReadTableLines(text, file, diags)) {
    const auto error = [&](std::string message) {
      diags.push_back({file, entry.line, std::move(message), false});
    };
    const auto resolve = [&](const std::string& token, std::vector<std::string>* into) {
      const std::string name = known(token);
      if (name.empty()) error("unknown emoji '" + token + "'");
      else if (into) into->push_back(name);
      else g.stand_ins_.insert(name);
    };
    if (entry.key == "stand-ins") {
      for (const auto& t : TableTokens(entry.value)) resolve(t, nullptr);
      continue;
    }
    // White space is required before the @ but not after it: "a | b @12" gives the tiles "a | b"
    // and the level 12.
    static const std::regex re("(.*\\S)\\s+@\\s*([0-9]+)");
    std::smatch m;
    if (!std::regex_match(entry.value, m, re)) {
      error("expected 'WORD = tiles @ LEVEL'");
      continue;
    }
    GlossaryEntry e;
    e.word = WordKey(entry.key);
    e.level = std::stoi(m[2].str());
    e.line = entry.line;
    // An unknown tile is reported and left out; the entry is still kept if at least one of its
    // tiles resolves.
    for (const auto& t : TableTokens(m[1].str()))
      if (t != "|") resolve(t, &e.tiles);
    if (e.word.empty() || e.tiles.empty()) {
      error("expected 'WORD = tiles @ LEVEL'");
      continue;
    }
    // The first entry for a word stays and the later one is dropped.
    if (g.entries_.count(e.word)) {
      error("the word '" + e.word + "' is in the glossary twice");
      continue;
    }
    g.entries_.emplace(e.word, std::move(e));
  }
  return g;
}

const GlossaryEntry* Glossary::Find(std::string_view word) const {
  const auto it = entries_.find(word);
  return it == entries_.end() ? nullptr : &it->second;
}

}  // namespace quibbly::tools
