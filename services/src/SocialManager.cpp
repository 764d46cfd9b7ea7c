/*
 * Runs social sign-in, friend invites and screenshot sharing, leaving the network work to
 * SocialClient and SocialConnect and reaching the rest of the game through the static hooks. A
 * login goes from OnLoginClick through AuthCallback, which requests the profile, to GetSocialInfo,
 * which stores it and tells the game. Sharing needs the publishing permission first;
 * PostScreenshot then captures the screen, and the upload waits for OnsharewithFriends.
 */
#include "services/SocialManager.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>

#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Platform.h"
#include "engine/Scene.h"
#include "engine/Sequence.h"
#include "engine/SettingsStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "progress/Global.h"
#include "services/AnalyticsManager.h"
#include "services/BackendManager.h"
#include "services/InviteFriends.h"
#include "services/SocialAnswers.h"

using nlohmann::json;

SocialManager* SocialManager::instance = nullptr;
// A hook may be unset, so each call here tests it first or goes through Call.
SocialManager::Hooks SocialManager::hooks;

namespace {

const std::vector<std::string> kReadPermissions = {"public_profile", "user_friends"};

void Call(const std::function<void()>& f) {
  if (f) f();
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Shows a captured screen in the panel with its own shape: the picture fits
// inside a 560 x 500 box and its frame wraps it with a 20-unit margin.
void ShowShot(qe::RawImage* image, const std::string& file) {
  image->texture = "file:" + file;
  if (qe::Node* placeholder = image->node()->FindDeep("placeholder")) placeholder->SetActive(false);
  // A PNG starts with an 8-byte signature and the length and type of its first chunk, so the width
  // sits at byte 16 and the height at byte 20, both big-endian. Fewer than 24 bytes cannot hold
  // both, and the image keeps its size.
  const std::string head = ReadFile(file).substr(0, 24);
  if (head.size() < 24) return;
  auto be32 = [&](size_t at) {
    return (uint32_t(uint8_t(head[at])) << 24) | (uint32_t(uint8_t(head[at + 1])) << 16) |
           (uint32_t(uint8_t(head[at + 2])) << 8) | uint32_t(uint8_t(head[at + 3]));
  };
  const float w = float(be32(16)), h = float(be32(20));
  qe::Node* frame = image->node()->parent();
  if (w < 1 || h < 1 || !frame) return;
  // The smaller ratio keeps both sides inside the box. A 1120 x 2000 capture gives min(0.5, 0.25)
  // = 0.25, so a 280 x 500 picture in a 320 x 540 frame; a capture smaller than the box is
  // enlarged the same way.
  const float scale = std::min(560 / w, 500 / h);
  image->node()->rect.sizeDelta = {w * scale, h * scale};
  frame->rect.sizeDelta = {w * scale + 40, h * scale + 40};
}

}  // namespace

void SocialManager::Awake() {
  instance = this;
  SocialConnect::Get().Init();
}

void SocialManager::Start() {
  if (SocialClient::Get().TokenRefused()) SocialConnect::Get().ShowFailureOnce();
}

// A newer manager may already have taken over in Awake, so only the current holder clears the
// pointer.
void SocialManager::OnDestroy() {
  if (instance == this) instance = nullptr;
}

void SocialManager::ShowLoading() {
  if (!loadingOverlay) return;
  loadingOverlay->SetActive(true);
  loadingSince_ = scene()->clock().realtimeSinceStartup();
}

void SocialManager::Update() {
  // On the desktop the window coming back to the front is the app's return
  // from the background.
  if (qe::Input::Get().focusGained) OnResume();
  if (loadingSince_ < 0) return;
  const BackendManager& backend = BackendManager::Get();
  const bool settled = backend.Report()["coinsSynced"].get<bool>();
  // The overlay goes once the coins are synced or kStartLimit has passed, so a backend that does
  // not answer cannot hold the player here.
  if (settled || scene()->clock().realtimeSinceStartup() - loadingSince_ > BackendManager::kStartLimit) {
    loadingSince_ = -1;
    if (loadingOverlay) loadingOverlay->SetActive(false);
  }
}

void SocialManager::OnResume() {
  if (SocialClient::Get().IsInitialized())
    SocialClient::Get().ActivateApp();
  else
    SocialConnect::Get().Init();
}

void SocialManager::ShowBrowserWait(bool on) {
  if (browserOverlay) browserOverlay->SetActive(on);
}

void SocialManager::OnLoginClick() {
  Call(hooks.playButtonSound);
  if (IsLoggedIn()) {
    SocialConnect::Get().Init();
    InitviteFriends();
    return;
  }
  ShowBrowserWait(true);
  SocialClient::Get().LogInWithReadPermissions(kReadPermissions,
                                               [this](const SocialClient::LoginResult& r) { AuthCallback(r); });
  AnalyticsManager::LogEvent("Social", "Facebook_Login_Click", 0);
}

void SocialManager::CancelBrowserLogin() { SocialClient::Get().CancelLogIn(); }

void SocialManager::InitviteFriends() {
  AnalyticsManager::LogEvent("Invite_Friends", "", 0);
  if (friendsWindow) friendsWindow->SetActive(true);
}

// A cancelled or failed login: the multiplayer connect panel goes back to
// idle and the menu background returns; nothing is stored.
void SocialManager::Restore() { Call(hooks.connectionIdle); }

void SocialManager::AuthCallback(const SocialClient::LoginResult& result) {
  ShowBrowserWait(false);
  // The client's login state decides, not the result. The result's error only chooses whether the
  // popup appears: an empty one goes back to idle silently.
  if (!IsLoggedIn()) {
    if (!result.error.empty() && hooks.genericPopup)
      hooks.genericPopup(" Network Failure",
                         "Unable to connect to the network. Please check your network settings and login credentials "
                         "and try again.");
    return Restore();
  }
  SocialClient::Get().Graph("/me?fields=id,name", "GET", json::object(),
                            [this](const std::string& e, const json& r) { GetSocialInfo(e, r); });
}

void SocialManager::GetSocialInfo(const std::string& error, const json& result) {
  const auto profile = error.empty() ? SocialAnswers::ReadProfile(result) : std::nullopt;
  if (!profile) {
    qe::LogWarning("social: the profile did not come: " + (error.empty() ? result.dump().substr(0, 300) : error));
    return Restore();
  }
  if (qe::SettingsStore* store = Global::Store()) {
    // Profile id 42 is stored as FB$42. Without a store the login still goes on.
    store->SetString("Userid", "FB$" + profile->id);
    store->SetString("UserName", profile->name);
    store->Save();
  }
  SocialConnect::Get().InitAgain();
  if (hooks.gameType && hooks.gameType() == "Multi") Call(hooks.connectBySocial);
  Call(hooks.preloadSpriteAndName);
  Call(hooks.loginChanged);
}

void SocialManager::OnShare() {
  if (SocialClient::Get().HasPermission("publish_actions")) return PostScreenshot();
  ShowBrowserWait(true);
  // The permission is checked again because a login can end without the player granting it; in
  // that case nothing is captured.
  SocialClient::Get().LogInWithPublishPermissions({"publish_actions"}, [this](const SocialClient::LoginResult&) {
    ShowBrowserWait(false);
    if (SocialClient::Get().HasPermission("publish_actions")) PostScreenshot();
  });
}

void SocialManager::PostScreenshot() {
  // One capture runs at a time: the flag stays set until the sequence ends, and a press in between
  // only logs the event.
  if (!posting) {
    posting = true;
    // The manager comes in as a parameter, not a capture, because a coroutine copies its
    // parameters into its own frame, while captures live in the temporary lambda, which is gone
    // when the sequence resumes.
    StartSequence([](SocialManager* self) -> qe::Sequence {
      // The capture waits for the end of the frame and comes before the share panel opens, so the
      // panel is not in its own picture.
      co_await qe::EndOfFrame();
      const auto dir = qe::Platform::Get().dataDir.empty() ? std::filesystem::temp_directory_path()
                                                           : qe::Platform::Get().dataDir;
      const std::string file = (dir / "social-post.png").string();
      ++self->captures;
      if (qe::Platform::Get().CaptureScreenshot(file)) {
        self->screenShot = file;
        if (self->shareImage) ShowShot(self->shareImage, file);
      } else {
        qe::LogWarning("social: the screen could not be captured");
      }
      Call(hooks.pauseGame);
      if (self->sharePanel) self->sharePanel->SetActive(true);
      self->posting = false;
    }(this), "capture");
  }
  AnalyticsManager::LogEvent("Social", "AskFriend", 0);
}

void SocialManager::OnsharewithFriends() {
  if (screenShot.empty()) return;
  const std::string png = ReadFile(screenShot);
  const std::string message = shareMessage ? shareMessage->text() : "";
  // The callback captures nothing of the manager, so the panel can close and play resume at once,
  // without waiting for the upload's answer.
  SocialClient::Get().PostPhoto(png, "quibbly.png", message, [](const std::string& e, const json& r) {
    if (!e.empty())
      qe::LogError("social: the photo was not posted: " + e);
    else
      qe::LogInfo("social: photo posted " + r.dump());
  });
  if (sharePanel) sharePanel->SetActive(false);
  if (hooks.setPaused) hooks.setPaused(false);
}

void SocialManager::OnShareClose() {
  if (sharePanel) sharePanel->SetActive(false);
  if (hooks.setPaused) hooks.setPaused(false);
}

// Logging out also ends the backend session, so the next player on this
// device does not write into the previous account.
void SocialManager::Logout() {
  SocialClient::Get().LogOut();
  if (friendsWindow) friendsWindow->SetActive(false);
  SocialConnect::Get().ForgetLogin();
}

void SocialRequest::SendInvite(const std::vector<std::string>& recipients) {
  // An error or a cancelled dialog only reaches the log; the player sees a toast only when the
  // answer carries a request.
  SocialClient::Get().AppRequest(kMessage, recipients, "", kTitle, [](const std::string& e, const json& r) {
    if (!e.empty()) return qe::LogError("social: the invite failed: " + e);
    if (r.contains("cancelled")) return qe::LogInfo("social: the invite was cancelled");
    if (r.contains("request") && SocialManager::hooks.toast) SocialManager::hooks.toast("Request Sent", 3);
  });
}
