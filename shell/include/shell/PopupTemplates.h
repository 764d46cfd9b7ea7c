#pragma once
// Node templates by resource path ("Prefabs/GUIpopup"): the scene builds them
// and registers them here, and code that makes copies looks them up.
#include <string>
#include <string_view>

namespace qe {
class Node;
}

class PopupTemplates {
 public:
  static void Register(const std::string& path, qe::Node* templ);
  static void Unregister(const qe::Node* templ);
  // Null when nothing is registered under the path.
  static qe::Node* Find(std::string_view path);
  static void Clear();
};
