/*
 * Keeps popup templates by path and owns them. Find lends out plain pointers, which are valid
 * until the same path is registered again or Clear runs.
 */
#include "shell/PopupTemplates.h"

#include <map>

#include "engine/Node.h"

namespace {
// The map is built on first use, so static initialisers may register templates. The transparent
// comparison lets Find search by string_view without making a string.
std::map<std::string, std::unique_ptr<qe::Node>, std::less<>>& Registry() {
  static std::map<std::string, std::unique_ptr<qe::Node>, std::less<>> r;
  return r;
}
}  // namespace

void PopupTemplates::Register(const std::string& path, std::unique_ptr<qe::Node> templ) {
  Registry()[path] = std::move(templ);
}

const qe::Node* PopupTemplates::Find(std::string_view path) {
  auto it = Registry().find(path);
  return it == Registry().end() ? nullptr : it->second.get();
}

void PopupTemplates::Clear() { Registry().clear(); }
