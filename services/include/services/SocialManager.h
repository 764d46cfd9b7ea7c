#pragma once
// The game's social actions (in the game scene): log in, open the invite
// window, post a screenshot, log out; and the start-up connector and the
// invitation request. The social network's client is SocialClient; what these
// do to the screens goes through hooks the scene installs.
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "services/SocialClient.h"

namespace qe {
class Button;
class InputField;
class Node;
class RawImage;
}  // namespace qe

// The friends cache, shared by every screen and kept until the game exits.
struct GameStateManager {
  static std::vector<nlohmann::json> InvitableFriends;           // friend records, in the network's order
  static std::map<std::string, std::string> FriendImages;        // friend id → picture ("file:" path)
};

// The start-up connector: initialises the client, sends the app event, and
// signs in to the backend when a user is logged in (or lets the game scene
// load at once when nobody is).
class SocialConnect {
 public:
  static SocialConnect* instance;
  static SocialConnect& Get();
  bool loading = false;

  void Start();
  void Init();
  void InitAgain();
  void InitCallback();
  void OnLoginComplete();
  // The popup for a failed login is shown at most once per run; a login the
  // network refused ends like a logout (keys, backend session).
  bool failurePopupShown = false;
  void LoginRefused();
  void ForgetLogin();
  void ShowFailureOnce();
};

class SocialManager : public qe::Cloneable<SocialManager, qe::Component> {
 public:
  static SocialManager* instance;

  qe::Node* LoadingText = nullptr;
  qe::Button* LoginButton = nullptr;
  qe::Node* friendsWindow = nullptr;
  qe::Node* sharePanel = nullptr;
  qe::RawImage* shareImage = nullptr;
  qe::InputField* shareMessage = nullptr;
  qe::Node* loadingOverlay = nullptr;  // in-game, while a login completes
  qe::Node* browserOverlay = nullptr;  // "Log in in your browser…" with Cancel
  bool posting = false;
  int captures = 0;        // screenshots taken this run
  std::string screenShot;  // the captured PNG's path; empty before a capture

  struct Hooks {
    std::function<void()> playButtonSound;
    std::function<void(const std::string& title, const std::string& text)> genericPopup;
    std::function<void(const std::string& text, float seconds)> toast;
    std::function<void()> startLoading;
    std::function<void()> connectionIdle;      // Launcher's progressLabel off, _controlPanel on; menu background
    std::function<std::string()> gameType;
    std::function<void()> connectBySocial;
    std::function<void()> preloadSpriteAndName;
    std::function<void()> pauseGame;
    std::function<void(bool)> setPaused;       // GameMnager::isPaused
    std::function<void()> loginChanged;        // buttons that show for a logged-in player
  };
  static Hooks hooks;

  // The in-game loading overlay, up while a login's backend sign-in runs.
  void ShowLoading();
  void Update() override;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  void OnLoginClick();
  void InitviteFriends();
  void AuthCallback(const SocialClient::LoginResult& result);
  void GetSocialInfo(const std::string& error, const nlohmann::json& result);
  void OnShare();
  void PostScreenshot();
  void OnsharewithFriends();
  void OnShareClose();
  void Logout();
  void CancelBrowserLogin();
  // The app came back from the background (the window regained the focus):
  // the app event again, or the network client set up if it never was.
  void OnResume();

  bool IsLoggedIn() const { return SocialClient::Get().IsLoggedIn(); }

 private:
  void Restore();
  double loadingSince_ = -1;
  void ShowBrowserWait(bool on);
};

struct SocialRequest {
  static constexpr const char* kMessage = "Never knew playing with emojis could be so much fun! Try it out";
  static constexpr const char* kTitle = "Play Quibbly with me!";
  static void SendInvite(const std::vector<std::string>& recipients);
};
