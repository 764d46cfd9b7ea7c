#include "scene/StartScene.h"

#include "StartSceneWatch.h"

#include <memory>

#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/ui/Text.h"
#include "scene/UiFactory.h"
#include "services/BackendManager.h"
#include "services/SocialManager.h"

namespace {

// A plain waiting screen: the menu background and one line of text.
qe::Node* BuildWaitingScreen(qe::Scene& scene) {
  qe::Node* start = scene.root()->AddChild("StartScene");
  start->rect.Stretch();
  ui::AddImage(start, "Art/Backgrounds/menu");
  qe::Node* label = ui::Box(start, "LoadingText", {0, -40}, {600, 80});
  ui::AddLabel(label, "Loading...", 48);
  start->AddComponent<StartSceneWatch>();
  return start;
}

}  // namespace

void BuildStartScene(qe::Scene& scene, const qe::Resources&, std::function<void()> loadGameScene) {
  BackendManager& backend = BackendManager::Get();
  const bool signIn = SocialClient::Get().IsLoggedIn();
  qe::Node* waiting = signIn ? BuildWaitingScreen(scene) : nullptr;
  auto loaded = std::make_shared<bool>(false);
  backend.hooks.connectingDone = [&scene, waiting, loaded, loadGameScene = std::move(loadGameScene)] {
    if (*loaded) return;
    *loaded = true;
    if (waiting) scene.Destroy(waiting);
    loadGameScene();
  };
  // The connector sends the app event; with a logged-in user it signs in to
  // the backend (whose merge and coin sync run before the game scene) and asks
  // for the profile and the friend lists; with nobody, the game at once.
  SocialConnect::Get().Start();
}
