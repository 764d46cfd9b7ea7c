/*
 * Finds the scene's message panel on first use, caches it and shows messages in it. Callers must
 * allow for a null Instance.
 */
#include "shell/PopupPanel.h"

#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/ui/Text.h"

PopupPanel* PopupPanel::popupPanel = nullptr;

PopupPanel* PopupPanel::Instance() {
  if (popupPanel) return popupPanel;
  qe::Scene* scene = qe::Scene::Current();
  if (scene)
    scene->root()->Visit([](qe::Node& n) {
      // The first active node that has the component wins; the visit goes on, but later nodes
      // return at once.
      if (popupPanel || !n.activeInHierarchy()) return;
      popupPanel = n.GetComponent<PopupPanel>();
    });
  if (!popupPanel) qe::LogError("PopupPanel: there is no message panel in the scene");
  return popupPanel;
}

void PopupPanel::SetPopup(const std::string& message) {
  if (popupText) popupText->text = message;
  if (!popupObject) return;
  popupObject->SetActive(true);
  popupObject->SetAsLastSibling();
}

void PopupPanel::OnDestroy() {
  // Clearing the cache makes the next Instance call search again instead of returning a destroyed
  // panel.
  if (popupPanel == this) popupPanel = nullptr;
}
