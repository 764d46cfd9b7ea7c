#pragma once
// The controller of puzzle play: builds each level's board, runs the drag and
// tap play and the answer check, hints and the solve, the level end and pause.
// Scene widgets are wired by the scene builder; the rest is run-time state.
#include <array>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "engine/AudioClip.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "progress/LevelData.h"
#include "puzzle/AnswerBlock.h"
#include "puzzle/AnswerRules.h"

namespace qe {
class AnimationPlayer;
class Button;
class Image;
class Node;
class Text;
}  // namespace qe
class ItemEmoji;
class Shake;

class GameMnager : public qe::Component {
 public:
  enum class TutorialType { Hint = 0, Solve = 1 };
  using Moment = std::chrono::system_clock::time_point;

  static GameMnager* instance;

  // ---- scene widgets and templates
  qe::Text* quetionsText = nullptr;
  qe::Text* levelText = nullptr;
  qe::Text* coinText = nullptr;
  qe::Node* answerContainer = nullptr;
  qe::Image* answerBg = nullptr;
  qe::Node* optionsContainer = nullptr;
  qe::Node* canvasTrans = nullptr;
  qe::Node* itemPrefab = nullptr;
  qe::Node* dropPrefab = nullptr;
  qe::Node* optionHolderPrefab = nullptr;
  qe::Node *textRect = nullptr, *lineRect = nullptr, *answerRect = nullptr, *optionsRect = nullptr,
           *buttonsRect = nullptr;
  qe::Node* mButtonPanelRef = nullptr;
  qe::Button *hint1Button = nullptr, *hint1AdButton = nullptr, *hintSolveButton = nullptr,
             *askButton = nullptr;
  qe::Node* SpinButton = nullptr;
  qe::AnimationPlayer* clickAnim = nullptr;
  Shake* answerShake = nullptr;
  qe::Node* tutorialObject = nullptr;
  qe::Node* tutorialBox = nullptr;
  qe::Node* pausePanel = nullptr;
  qe::Image* gameBgImage = nullptr;
  std::array<std::string, 14> gameBg;
  std::string gameBgSprite, stageMenuBg, multiplayerBg, multiplayerGameBG;
  std::string answerNormalSprite, answerFailSprite, answerSuccessSprite;
  qe::Node *HudLeft = nullptr, *HudLeft1 = nullptr;
  qe::Node *askSocialFriendsButton = nullptr, *nativeShareButton = nullptr;
  qe::Node* noticeText = nullptr;  // a short notice over the board (bad level file)
  qe::AudioClip emojiPickClip, emojiUnpick, hint1Clip, hintSolveClip, wrongAnswer, rightAnswer,
      questionAppear;
  std::vector<qe::AudioClip> resultClip;

  // ---- board and level state
  LevelData level;
  std::string question;
  std::vector<Answer> answer;
  int answerCount = 0;
  std::vector<AnswerBlock> answerBlocks;
  std::vector<std::string> finishedListR;
  std::string gameType;
  std::array<int, 10> multiplayerLevels{};
  int mylevel = 0;
  float time = 0;
  Moment lastClickTime{};
  bool isGameOver = false, isGameOverShown = false, isPaused = false, isSpinON = false,
       isTutorialON = false;
  bool allButtonsintaractable = true;
  bool hint1Process = false;
  bool hintSloveUsed = false;
  TutorialType tutorialType = TutorialType::Hint;
  int moves = 0, mWrongMove = 0;
  qe::Vec2 buttonsRectOrginal{}, answerRectOrginal{}, optionsRectOrginal{};
  qe::Vec2 textRectOrginal{}, lineRectOrginal{};
  bool wideBoard = false;  // the board is set out across a wide window (BoardLayout)
  // A tile fills this share of its holder or slot: the emoji sits on its card.
  static constexpr float kTileFill = 0.78f;
  bool mAllLevelCompletedPopup = false;
  bool isMultiplayer = false;  // a level of a match (the match controller sets it)

  // ---- play state
  ItemEmoji* beingDraged = nullptr;
  bool isInsertAns = false;
  bool shakeOnce = true;
  int ansEnd = 0;
  std::string ansAtEnd;
  std::string clickedAnswerName;
  int AnswerContiuousCount = 0;
  std::chrono::duration<double> idletime{};
  float adCheckTime = 0;
  int levelFileNumber = 0;  // the file of the level on the board

  // Hooks for the parts that are not built yet: the tutorial checks run one second
  // after the board is built; a level file that cannot be played.
  std::function<void()> onTutorialChecks;
  std::function<void()> onLevelFailed;
  // The match controller's levelup(): a level of a match was solved.
  std::function<void()> onMatchLevelUp;
  // A hint or the solve was refused for want of coins; the price it asked.
  std::function<void(int price)> onNotEnoughCoins;

  // ---- lifecycle
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  // ---- board
  void StartGame();
  void SetGameType(const std::string& type) { gameType = type; }
  void EnableButtons();
  void DisableButtons();
  int LevelFileNumberToPlay();

  // ---- play
  void StartDrag(ItemEmoji* item);
  void RemoveAnswer(ItemEmoji* item);
  int FindEmptyIndex() const;
  void CheckLevelComplete();
  void SettleRow();
  bool checkForAnsswer();
  void AnimateHint();
  AnswerRules::Row CurrentRow() const;
  // A full-screen video or a modal popup stands over the board.
  bool PlayCovered() const;

  // ---- hints
  void OnUseHint1();
  void UseHint1();
  void OnUseHintSolve();

  // ---- level end, pause, reset
  void OnPause();
  void PauseGame() { isPaused = true; }
  void ResumeGame() { isPaused = false; }
  void OnResume();
  void OnReset();
  void SetMultiplayerImage();
  void SetMenuImage();
  // A short notice over the board for three seconds.
  void ShowNotice(const std::string& text);

 private:
  qe::Sequence initLevel();
  qe::Sequence IntroAnimation();
  qe::Sequence SetSavedAnser();
  qe::Sequence InsertAnswer(ItemEmoji* item, int index);
  qe::Sequence AddOptions(ItemEmoji* item);
  qe::Sequence solveAnswer();
  qe::Sequence GameOver();
  void BuildSlots();
  void BuildPool();
  void FitScreen();
  void HandlePointer();
  void ReleaseSteps();
  void MoveToPointer(ItemEmoji* item);
  int SlotIndexOf(const qe::Node* slot) const;
  void PlaceInSlot(ItemEmoji* item, int index, bool restored);
  void PlaceInHolder(ItemEmoji* item);
  void FlyTo(ItemEmoji* item, qe::Node* target, float seconds, bool bounce);
  void StopFlight(ItemEmoji* item);
  void SendHintTile(ItemEmoji* candidate, int index);
  ItemEmoji* PoolTileOf(qe::Node* holder) const;
  ItemEmoji* PoolCandidate(const std::string& name) const;
  // Whether a hint would place a tile now, and whether the solve can build the
  // answer with the tiles on the board: neither is charged otherwise.
  bool HintCanAct();
  bool SolveCanFinish();
  void ShowBalance();
  ItemEmoji* RowCandidate(const std::string& name, int from, bool includeHints) const;
  void EndTutorialBox(bool forHint);
  void PlaySound(const qe::AudioClip& clip);
  void ShowRow(const std::string& sprite);
  void SetHintInteractable(qe::Button* b, bool on);
  void AlternateHintButtons();
  void LevelFileFailed(const std::string& why);
  bool fittedOnce_ = false;
  int insertsRunning_ = 0;  // InsertAnswer sequences under way; isInsertAns mirrors it
};
