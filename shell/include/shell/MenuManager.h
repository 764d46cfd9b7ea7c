#pragma once
// The game-state controller and the back-key stack. Screens register what they
// do on entering a state (the menus arrive with the interface issue; puzzle play
// registers the game state).
#include <functional>
#include <vector>

#include "engine/Component.h"

namespace qe {
class Node;
}

enum class GameState { MainMenu = 0, Game = 1, GameOver = 2 };

class MenuManager : public qe::Component {
 public:
  static MenuManager* instance;

  GameState currentState = GameState::MainMenu;
  std::vector<std::function<void()>> stackbuttons;
  qe::Node* header = nullptr;  // the coin header
  bool myHUD = false;
  // Called with the new state after every ChangeState.
  std::vector<std::function<void(GameState)>> onStateChanged;

  void Awake() override;
  void OnDestroy() override;
  void Update() override;

  void ChangeState(GameState state);
  void PushButton(std::function<void()> action);
  void PopButton();
  // The back key: runs the top entry; with an empty stack nothing yet (the exit
  // question arrives with the menus).
  void OnBack();
};
