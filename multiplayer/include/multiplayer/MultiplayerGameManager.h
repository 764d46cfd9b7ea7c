#pragma once
// Runs a match once it has started: the 110 s clock on real time and its
// display, the end of the match and the ranking, the winner's pay, the played
// and won counters, the wins leaderboard and achievements, the bots of a bot
// match, this device's networked player object, and the way home.
#include <array>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "services/RoomClient.h"

namespace qe {
class Node;
class Text;
}  // namespace qe
class PlayerManager;

class MultiplayerGameManager : public qe::Component {
 public:
  static MultiplayerGameManager* Instance;

  qe::Node* playerPrefab = nullptr;
  qe::Node* playerlocal = nullptr;
  qe::Node* playersRoot = nullptr;  // where player objects live
  qe::Node* resultScreen = nullptr;
  qe::Node* resultPanel = nullptr;
  qe::Node* winnersScreen = nullptr;
  bool isMultiplayer = false;
  int Ranks = 4;
  qe::Text* timerText = nullptr;
  std::vector<std::string> mysprites;
  std::array<qe::Node*, 4> findingplayersUi{};
  qe::Node* ingameuiParent = nullptr;
  bool botGame = false;
  std::vector<qe::Node*> bots;
  bool alaram = true;
  int continueWins = 0;
  int remainingSeconds = 0;
  int TimeDiff = 110;
  int lastShownSeconds = -1;

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  void GameStartStart();
  void levelup();
  void playerInstatiate();
  void BotCreation();
  void RemoveBot();
  void Home();
  void RemoveAllPlayers();
  void resultscreeOn();
  void resultscreeOff();
  void CheckAchivements(int _continueWins);

  // The players of this device (own, remote copies, bots), in scene order.
  std::vector<PlayerManager*> Players() const;
  // Remote objects from the room service.
  void Spawn(const RoomClient::View& v);
  void Despawn(int view);
  void ViewState(int view, const RoomViewState& s);
  void MatchResult(const RoomClient::MatchOutcome& m);
  // The server's own outcome of the last match (shown in the state report).
  RoomClient::MatchOutcome serverResult;
  bool haveServerResult = false;

 private:
  qe::Sequence CreateBot();
  void MatchOver(const std::vector<PlayerManager*>& players);
  void ShowMatchPopup(const std::string& title, const std::string& text);
  double Since() const;
  int StoredInt(const char* key, int def) const;
  void StoreInt(const char* key, int v);
};
