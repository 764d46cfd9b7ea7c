#pragma once
// The game-state controller: which top-level screen is up, its music, the back
// stack that the back key runs, the exit question, the stage-unlocked
// celebration, and saving progress when the app goes away.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/Component.h"

namespace qe {
class Node;
}

enum class GameState { MainMenu = 0, Game = 1, GameOver = 2 };

// One back-stack entry: the close callback and the panel it closes. An entry
// with a panel lives only while that panel shows, and stands in the stack in
// the panels' drawing order, so the back key always closes what is drawn on
// top. An entry without one is screen-wide and keeps its place.
struct BackEntry {
  std::function<void()> action;
  const qe::Node* owner = nullptr;
  void operator()() const {
    if (action) action();
  }
};

class MenuManager : public qe::Component {
 public:
  static MenuManager* instance;

  std::vector<BackEntry> stackbuttons;  // the back stack, top = back()
  GameState gameState = GameState::MainMenu;
  bool myHUD = false;
  qe::Node* header = nullptr;
  qe::Node* mainMenu = nullptr;
  qe::Node* gamePanel = nullptr;
  qe::Node* gameOver = nullptr;
  qe::Node* stageMenu = nullptr;
  qe::Node* currentPanel = nullptr;
  qe::Node* prevSelected = nullptr;
  std::array<std::string, 14> stageIcons;  // picture per stage index

  // Calls into parts that sit above the shell (puzzle play, the match), set by
  // the scene: start the level, whether a match is flagged and its home routine.
  std::function<void()> startGame;
  std::function<bool()> isMultiplayerMatch;
  std::function<void()> multiplayerHome;
  // Told after every state change (tests, the driver's state report).
  std::vector<std::function<void(GameState)>> onStateChanged;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDisable() override;
  void OnDestroy() override;

  void ChangeState(GameState newState);
  // With an owner: the owner's earlier entry is replaced, and the new one goes
  // below every entry of a showing panel drawn over the owner.
  void PushButton(std::function<void()> ecscapeAction, const qe::Node* owner = nullptr);
  // The top entry; with an owner, that owner's entry wherever it stands.
  void PopButton(const qe::Node* owner = nullptr);
  // A screen became active: drops every entry but those of panels still showing
  // (a popup over the change keeps its entry).
  void ClearBackStack();
  // Whether `a` is drawn over `b`: later in the scene's depth-first order.
  static bool DrawnAbove(const qe::Node* a, const qe::Node* b);
  void StageUnLock();
  bool IsPlaying() const { return gameState == GameState::Game; }
  void ClosePanel(qe::Node* panel);
  // The back key: runs the top entry (it pops itself) or asks before quitting.
  void OnBack();

 private:
  qe::Sequence StageUnlockPopup();
  void PruneBackStack();  // entries of panels that no longer show
  bool saved_ = false;
  bool started_ = false;  // the first state change happened
};
