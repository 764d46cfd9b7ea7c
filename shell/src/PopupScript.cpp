/*
 * Shows a toast that removes itself after a delay. The static SetPopup clones a registered
 * template into the scene's container and configures the clone, which starts a timed sequence.
 * When the delay ends, the callback runs and the toast is destroyed. If the template, container or
 * component is absent, it logs an error, returns null and drops the callback.
 */
#include "shell/PopupScript.h"

#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/ui/Text.h"
#include "shell/PopupTemplates.h"

PopupScript* PopupScript::SetPopup(const std::string& message, float delay, std::function<void()> callback) {
  qe::Scene* scene = qe::Scene::Current();
  const qe::Node* templ = PopupTemplates::Find(kTemplate);
  qe::Node* container = scene ? scene->Find(kContainer, true) : nullptr;
  if (!templ || !container) {
    qe::LogError(std::string("PopupScript: no ") + (templ ? kContainer : kTemplate) + " for the toast: " + message);
    return nullptr;
  }
  qe::Node* toast = scene->Instantiate(templ, container);
  toast->SetActive(true);
  auto* script = toast->GetComponent<PopupScript>();
  if (!script) {
    qe::LogError(std::string("PopupScript: the template ") + kTemplate + " has no PopupScript");
    scene->Destroy(toast);
    return nullptr;
  }
  script->ConfigurePopup(message, delay, std::move(callback));
  return script;
}

void PopupScript::ConfigurePopup(const std::string& message, float delay, std::function<void()> callback) {
  if (popupText) popupText->text = message;
  StartSequence(ClearPopup(delay, std::move(callback)), "clear");
}

// Both parameters are taken by value so that they live in the coroutine across the wait; a
// reference could dangle by then.
qe::Sequence PopupScript::ClearPopup(float delay, std::function<void()> callback) {
  co_await qe::Wait(delay);
  // The callback runs before the destruction, so the toast still exists while it works.
  if (callback) callback();
  if (scene()) scene()->Destroy(node());
}

// After cloning, the label pointer must lead to the clone's own label, or the message would be
// written into the template.
void PopupScript::RemapReferences(const qe::NodeMap& map) { popupText = map.MapAs(popupText); }
