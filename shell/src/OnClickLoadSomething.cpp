/*
 * A click opens the resource as a URL when its type is Web; otherwise it goes to the shared
 * loadScene callback, or to a warning when none is set.
 */
#include "shell/OnClickLoadSomething.h"

#include "engine/Log.h"
#include "engine/Platform.h"

std::function<void(const std::string&)> OnClickLoadSomething::loadScene;

void OnClickLoadSomething::OnClick() {
  if (ResourceTypeToLoad == ResourceType::Web) {
    qe::Platform::Get().OpenURL(ResourceToLoad);
  } else if (loadScene) {
    loadScene(ResourceToLoad);
  } else {
    qe::LogWarning("OnClickLoadSomething: no scene loader for " + ResourceToLoad);
  }
}
