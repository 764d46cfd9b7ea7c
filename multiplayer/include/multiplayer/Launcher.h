#pragma once
// The entry of the Global Challenge: the welcome note, the identity check, the
// connection to the room service, random join or a new room, the 10 s wait for
// opponents, the match start on every device (RemoveLoading) or bots, the back
// key while searching, reconnecting, and the connection's error popups.
#include <array>
#include <chrono>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/AudioClip.h"
#include "engine/Component.h"

namespace qe {
class InputField;
class Node;
}  // namespace qe
class Shake;

class Launcher : public qe::Component {
 public:
  using Moment = std::chrono::system_clock::time_point;
  static Launcher* instance;
  // The scene view the remote call travels on (the launcher's, the same on all devices).
  static constexpr int kViewId = 2;

  int MaxPlayersPerRoom = 4;
  static constexpr int kPlayerTtlMs = 60000;
  qe::Node* _controlPanel = nullptr;
  qe::Node* progressLabel = nullptr;
  qe::Node* loginPopup = nullptr;
  qe::InputField* playerName = nullptr;
  qe::Node* emojiSelectPanel = nullptr;
  qe::Node* multiplayerStats = nullptr;
  Shake* shakeText = nullptr;
  bool isConnecting = false;
  bool NetworkPopup = true;
  bool fromHome = false;
  Moment lastDate{};
  Moment multiplayerplayedTime{};
  qe::AudioClip start, Networkinterupt, resultScreen, coundown;
  std::string playerSprite;  // picture path of this player's avatar
  std::string player_Name = "?";
  std::string _gameVersion = "Vertion";
  std::string supportEmail = "support@quibbly.example";

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  void Connect();
  void connectBySocial();
  void RandomJoinRoom();
  void Checkplayers();
  void LoadData();
  void RemoveLoading(const std::array<int, 10>& mynumber);
  void playerEnd();
  void Reconnect();
  void RefreshPlayer();
  void SetNameandimage();
  void PreloadSpriteAndName();
  void PlayerStats();

  // Room-service events.
  void OnConnectedToMaster();
  void OnDisconnected();
  void OnJoinRandomFailed();
  void OnJoinedRoom();
  void OnMasterClientSwitched();
  void OnCreateRoomFailed();
  void OnRpc(const std::string& method, const nlohmann::json& args);

  static constexpr const char* kNetworkErrorTitle = "Network Error!";
  static constexpr const char* kNetworkErrorText =
      "Aw, Snap! the network connection was interrupted. Please ensure consistent network connection with good "
      "bandwidth and try again.";

 private:
  void ShowNetworkError(bool goHome);
  void StartSearch();
  void BackToMenu();
};
