#pragma once
// One player of a match on this device: its own player (networked, so a copy is
// on every other device of the room), a copy of another player, or a bot (local
// only). Carries name, picture and progress, sends and receives that state,
// turns solved levels into progress, and runs a bot's answers by timer.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "multiplayer/PlayerId.h"
#include "services/RoomViewState.h"

namespace qe {
class Node;
}
class PlayerUi;

class PlayerManager : public qe::Cloneable<PlayerManager> {
 public:
  using myimageloadDelegate = std::function<void()>;
  static PlayerManager* LocalPlayerInstance;

  qe::Node* PlayerUiPrefab = nullptr;
  float level = 0;
  int myRank = 0;
  std::string myimage;
  std::string playerName;
  qe::Node* fIndingplayersUI = nullptr;
  qe::Node* _uiGo = nullptr;
  bool isRightAnswer = false;
  bool amIDummy = false;
  bool setGameUi = true;
  int botNumber = 0;
  std::string ProfilePicture;  // picture path, empty while unknown

  // When the object woke and when each of its solves was counted (game time), for
  // the driver's report.
  double createdAt = 0;
  std::vector<double> solveTimes;

  // Networking: the object's view, and whether this device writes it.
  int viewId = 0;
  bool isMine = false;

  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  void YouAreDummy(const PlayerId& id);
  void LevelUp();
  void BotCall();
  void BotRightAnsCall();
  void ReloadPlayerImage();
  void CheckImageisThere();
  void Callpicture(const std::string& userid);
  void SetGameUI();
  // A remote copy takes the synchronised state.
  void ApplyState(const RoomViewState& s);
  RoomViewState State() const { return {level, myimage, playerName, myRank}; }

  // The event raised when the picture becomes known late; widgets that show this
  // player subscribe and are told when it goes.
  void Subscribe(PlayerUi* ui);
  void Unsubscribe(PlayerUi* ui);

 private:
  void FindPicture();
  void LoadPicture(bool announceAvatar);
  void RaiseImageLoaded();
  std::vector<PlayerUi*> watchers_;
  // A social player's picture is fetched from the network, at most this many
  // times, 10 s apart; the answer is dropped once this player object is gone.
  static constexpr int kPictureTries = 3;
  int pictureTries_ = 0;
  std::shared_ptr<bool> alive_;
};
