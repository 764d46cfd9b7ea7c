#pragma once
// Node templates by resource path ("Prefabs/GUIpopup"). The scene builds each
// template as a free-standing node tree and hands it over; code that makes
// copies looks it up and instantiates it into the running scene. The registry
// owns the trees, so a template outlives any one scene.
#include <memory>
#include <string>
#include <string_view>

namespace qe {
class Node;
}

class PopupTemplates {
 public:
  // Replaces what the path held.
  static void Register(const std::string& path, std::unique_ptr<qe::Node> templ);
  // Null when nothing is registered under the path.
  static const qe::Node* Find(std::string_view path);
  static void Clear();
};
