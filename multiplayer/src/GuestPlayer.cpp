/*
 * Sets up the guest panel whenever it is enabled and registers close() as a back-key entry under
 * the panel's node, which close() takes off again.
 */
#include "multiplayer/GuestPlayer.h"

#include "Prefs.h"
#include "engine/Node.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "multiplayer/Launcher.h"
#include "shell/MenuManager.h"

void GuestPlayer::OnEnable() {
  if (MenuManager::instance) MenuManager::instance->PushButton([this] { close(); }, node());
  bool editing = prefs::Get("playerCredentials") == "INGLogin_Set";
  if (buttonText) buttonText->text = editing ? "Done" : "Start";
  if (Close) Close->SetActive(!editing);
}

void GuestPlayer::close() {
  if (MenuManager::instance) MenuManager::instance->PopButton(node());
  std::string name;
  if (Launcher::instance && Launcher::instance->playerName) name = Launcher::instance->playerName->text();
  // Without a name and with id ING$0 the credentials go, so the next Launcher::Connect shows the
  // login popup.
  if ((name.empty() || name == "?") && prefs::Get("Userid") == "ING$0") {
    prefs::Delete("playerCredentials");
    prefs::Save();
  }
  node()->SetActive(false);
}
