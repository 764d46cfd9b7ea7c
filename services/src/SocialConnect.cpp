#include "engine/Log.h"
#include "engine/SettingsStore.h"
#include "progress/Global.h"
#include "engine/Node.h"
#include "engine/ui/Button.h"
#include "services/BackendManager.h"
#include "services/InviteFriends.h"
#include "services/SocialAnswers.h"
#include "services/SocialManager.h"

using nlohmann::json;

SocialConnect* SocialConnect::instance = nullptr;
std::vector<json> GameStateManager::InvitableFriends;
std::map<std::string, std::string> GameStateManager::FriendImages;

SocialConnect& SocialConnect::Get() {
  static SocialConnect connector;
  instance = &connector;
  return connector;
}

void SocialConnect::Start() {
  loading = true;
  SocialClient::Get().onTokenRefused = [this] { LoginRefused(); };
  Init();
}

void SocialConnect::LoginRefused() {
  ForgetLogin();
  ShowFailureOnce();
}

// What a logout leaves: no identity keys, no backend session (the next player
// on this device does not write into this account), no friends cache.
void SocialConnect::ForgetLogin() {
  if (qe::SettingsStore* store = Global::Store()) {
    for (const char* key : {"playerCredentials", "UserName", "Userid"}) store->DeleteKey(key);
    store->Save();
  }
  BackendManager::Get().SignOut();
  BackendManager::Get().SetSocialToken("");
  GameStateManager::InvitableFriends.clear();
  if (InviteFriends::instance) InviteFriends::instance->Clear();
  if (SocialManager::hooks.preloadSpriteAndName) SocialManager::hooks.preloadSpriteAndName();
  if (SocialManager::hooks.loginChanged) SocialManager::hooks.loginChanged();
}

// Before the game scene exists there is no popup: SocialManager shows it when
// it wakes.
void SocialConnect::ShowFailureOnce() {
  if (failurePopupShown || !SocialManager::instance || !SocialManager::hooks.genericPopup) return;
  failurePopupShown = true;
  SocialManager::hooks.genericPopup(" Network Failure",
                                    "Unable to connect to the network. Please check your network settings and "
                                    "login credentials and try again.");
}

void SocialConnect::Init() {
  if (!SocialClient::Get().IsInitialized()) SocialClient::Get().Init([this] { InitCallback(); });
}

void SocialConnect::InitAgain() {
  InitCallback();
  SocialClient::Get().Init([] {});
}

void SocialConnect::InitCallback() {
  SocialClient::Get().ActivateApp();
  if (!SocialClient::Get().IsLoggedIn()) {
    BackendManager::Get().ConnectingDone();
    return;
  }
  OnLoginComplete();
}

void SocialConnect::OnLoginComplete() {
  SocialManager* sm = SocialManager::instance;
  if (sm && sm->LoginButton) sm->LoginButton->interactable = true;
  SocialClient& client = SocialClient::Get();
  if (!client.IsLoggedIn()) {
    ShowFailureOnce();  // once; the player may log in later from the menu
    return;
  }
  // In the game scene the overlay shows until the backend has settled the
  // coins (or given up): the scene-loading screen is not used there, since no
  // scene load would ever end it.
  if (sm && sm->LoadingText) sm->LoadingText->SetActive(true);
  if (sm) sm->ShowLoading();
  BackendManager& backend = BackendManager::Get();
  backend.SetSocialToken(client.AccessToken().accessToken);
  backend.LoginWithSocial(client.AccessToken().accessToken);
  auto log = [](const char* what) {
    return [what](const std::string& e, const json& r) {
      if (!e.empty()) return qe::LogWarning(std::string("social: ") + what + ": " + e);
      qe::LogInfo(std::string("social: ") + what + " " + r.dump().substr(0, 300));
    };
  };
  client.Graph("/me?fields=id,first_name,picture.width(120).height(120)", "GET", json::object(),
               log("profile"));
  client.Graph("/me/friends?fields=id,first_name,picture.width(128).height(128)&limit=100", "GET", json::object(),
               log("friends"));
  // The invitable list fills the invite window's cache (a new login replaces it).
  client.Graph("/me/invitable_friends?fields=id,first_name,picture.width(128).height(128)&limit=100", "GET",
               json::object(), [log](const std::string& e, const json& r) {
                 log("invitable friends")(e, r);
                 auto friends = e.empty() ? SocialAnswers::ReadFriends(r, 100) : std::nullopt;
                 if (!friends) return;
                 GameStateManager::InvitableFriends = std::move(*friends);
                 if (InviteFriends::instance) InviteFriends::instance->Clear();
               });
}
