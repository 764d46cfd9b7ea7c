#pragma once
// A toast made from the "Prefabs/GUIpopup" template under the "PopupContainer"
// node, destroyed after its delay. Each call makes its own toast.
#include <functional>
#include <string>

#include "engine/Component.h"

namespace qe {
class Text;
}  // namespace qe

class PopupScript : public qe::Cloneable<PopupScript> {
 public:
  static constexpr float defaultDelay = 2.0f;
  static constexpr const char* kTemplate = "Prefabs/GUIpopup";
  static constexpr const char* kContainer = "PopupContainer";

  qe::Text* popupText = nullptr;

  // Returns the new toast's controller, or null when the template or the
  // container is missing (logged).
  static PopupScript* SetPopup(const std::string& message, float delay = defaultDelay,
                               std::function<void()> callback = nullptr);
  void ConfigurePopup(const std::string& message, float delay, std::function<void()> callback);
  qe::Sequence ClearPopup(float delay, std::function<void()> callback);

  void RemapReferences(const qe::NodeMap& map) override;
};
