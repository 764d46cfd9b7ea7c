#pragma once
// A button behaviour: opens a link, or loads a scene by name.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/Component.h"

class OnClickLoadSomething : public qe::Cloneable<OnClickLoadSomething> {
 public:
  enum class ResourceType : std::uint8_t { Scene = 0, Web = 1 };
  ResourceType ResourceTypeToLoad = ResourceType::Scene;
  std::string ResourceToLoad;
  // Loads a scene by name (set by the app, which owns scene loading).
  static std::function<void(const std::string&)> loadScene;

  void OnClick();
};
