// GameMnager: wake, screen fitting, StartGame, the level's board and entry animation.
#include "puzzle/GameMnager.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Collider2D.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Text.h"
#include "progress/Global.h"
#include "puzzle/BoardLayout.h"
#include "puzzle/CrashReporter.h"
#include "puzzle/ItemEmoji.h"
#include "puzzle/Shake.h"
#include "services/AdManager.h"
#include "shell/LoadingScreen.h"
#include "shell/SoundManager.h"

GameMnager* GameMnager::instance = nullptr;

// The order matters: BoardLayout::Apply may move and resize the rectangles, and only then are
// their places stored. IntroAnimation starts from those stored places and returns to them on every
// level, so a later layout change must update them too, as FitPortraitPool does for the pool.
void GameMnager::Awake() {
  CrashReporter::Install(scene());
  instance = this;
  if (askSocialFriendsButton) askSocialFriendsButton->SetActive(false);
  if (nativeShareButton) nativeShareButton->SetActive(true);
  qe::Vec2 canvas = scene()->root()->LocalRect().w > 0
                        ? qe::Vec2{scene()->root()->LocalRect().w, scene()->root()->LocalRect().h}
                        : qe::Vec2{720, 1280};
  // A canvas of 720 x 1280 gives 0.5625 and keeps both rows at full size; one of 0.75 scales them
  // to 0.91.
  float aspect = canvas.x / canvas.y;
  wideBoard = BoardLayout::Apply(*this, canvas);
  if (aspect > 0.66f && aspect <= 1) {
    // Wider than square the rule would shrink the board to nothing and then
    // mirror it; there the canvas keeps its full reference height, so the board
    // keeps its size.
    float s = 1.66f - aspect;
    if (optionsRect) optionsRect->rect.scale = {s, s};
    if (answerRect) answerRect->rect.scale = {s, s};
  }
  allButtonsintaractable = true;
  if (buttonsRect) buttonsRectOrginal = buttonsRect->rect.anchoredPosition;
  if (answerRect) answerRectOrginal = answerRect->rect.anchoredPosition;
  if (optionsRect) optionsRectOrginal = optionsRect->rect.anchoredPosition;
  if (textRect) textRectOrginal = textRect->rect.anchoredPosition;
  if (lineRect) lineRectOrginal = lineRect->rect.anchoredPosition;
}

void GameMnager::Start() { FitScreen(); }

void GameMnager::OnDestroy() {
  // Leaves the pointer alone if another board has claimed it since.
  if (instance == this) instance = nullptr;
}

// Pool cells, the hint-button row and the question line shrink to fit narrow screens.
void GameMnager::FitScreen() {
  // Start and StartGame both call this, and whichever comes first does the work. A second pass
  // would take the same amount off the button row's spacing again.
  if (fittedOnce_) return;
  fittedOnce_ = true;
  // The wide board's cells and buttons are sized for its window already.
  if (wideBoard) return;
  if (auto* grid = optionsContainer ? optionsContainer->GetComponent<qe::GridLayoutGroup>() : nullptr) {
    float n = float(grid->columns), s = grid->spacing.x, c = grid->cellSize.x;
    float W = optionsContainer->LocalRect().w, H = optionsContainer->LocalRect().h;
    // Six cells of 100 with gaps of 10 need 650. In a container 600 wide only 570 may be used, so
    // each side becomes (570 - 50) / 6, about 86.7.
    if (s * (n - 1) + c * n > 0.95f * W) {
      float side = (0.95f * W - s * (n - 1)) / n;
      grid->cellSize = {side, side};
      // The height that four rows leave is shared among five gaps. FitPortraitPool later sets the
      // row gap equal to the column gap.
      grid->spacing.y = (H - 4 * side) / 5;
    }
  }
  if (mButtonPanelRef && hint1Button && hintSolveButton && askButton) {
    auto* row = mButtonPanelRef->GetComponent<qe::HorizontalLayoutGroup>();
    float w = hint1Button->node()->rect.sizeDelta.x + hintSolveButton->node()->rect.sizeDelta.x +
              askButton->node()->rect.sizeDelta.x;
    float rowW = mButtonPanelRef->LocalRect().w;
    // The buttons count at 1.2 times their width. Three of 200 need 720, while a row of 720 allows
    // 684: d is 36, the spacing drops by 12 and the horizontal scale becomes 684 / 600 = 1.14.
    // hint1AdButton takes the same scale without being counted in the width.
    if (row && 1.2f * w > 0.95f * rowW) {
      float d = 1.2f * w - 0.95f * rowW;
      row->spacing -= d / 3;
      float sx = (1.2f * w - d) / w;
      for (qe::Button* b : {hint1AdButton, hint1Button, hintSolveButton, askButton})
        if (b) b->node()->rect.scale.x = sx;
    }
  }
  if (lineRect) {
    float cw = scene()->root()->LocalRect().w;
    if (lineRect->rect.sizeDelta.x > 0.9f * cw) lineRect->rect.sizeDelta.x = 0.9f * cw;
  }
}

// A match looks its file up by mylevel, held within 0 to 9, so going past the end repeats the last
// entry. Single play adds the stage's current level number to the stage's start number.
int GameMnager::LevelFileNumberToPlay() {
  if (isMultiplayer || gameType == "Multi") return multiplayerLevels[std::clamp(mylevel, 0, 9)];
  return Global::getStageStartNumber() + Global::levelNumber[Global::stageNumber];
}

// Clears whatever the previous board left, loads the level, sizes the pool card and hands over to
// initLevel, which builds the slots and tiles after the entry animation.
void GameMnager::StartGame() {
  lastClickTime = Global::now();
  SetEnabled(true);
  hintSloveUsed = false;
  if (hint1AdButton) hint1AdButton->node()->SetActive(false);
  if (hint1Button) hint1Button->node()->SetActive(true);
  if (beingDraged) {
    scene()->DestroyImmediate(beingDraged->node());
    beingDraged = nullptr;
  }
  // Sequences are stopped before the boards are emptied, because initLevel and SetSavedAnser work
  // on these nodes and must not resume once they are gone.
  StopAllSequences();
  // A tile caught in flight when play was left rests on the canvas layer, outside
  // both containers: it belongs to the old board.
  if (canvasTrans)
    for (int i = canvasTrans->childCount() - 1; i >= 0; --i)
      if (canvasTrans->child(i)->GetComponent<ItemEmoji>()) scene()->DestroyImmediate(canvasTrans->child(i));
  // The entries point at tiles and slots that the next calls remove, so they go first.
  answerBlocks.clear();
  finishedListR.clear();
  Global::Clear(answerContainer);
  Global::Clear(optionsContainer);
  isGameOver = isGameOverShown = isPaused = false;
  mWrongMove = moves = 0;
  isInsertAns = false;
  insertsRunning_ = 0;
  ShowRow(answerNormalSprite);
  bool multi = gameType == "Multi";
  if (HudLeft) HudLeft->SetActive(!multi);
  if (HudLeft1) HudLeft1->SetActive(multi);
  if (gameBgImage) gameBgImage->sprite = multi ? multiplayerGameBG : gameBg[Global::stageNumber];
  if (levelText) levelText->text = "Level " + std::to_string(Global::levelNumber[Global::stageNumber]);
  if (coinText) coinText->text = std::to_string(Global::coins);
  // Read before mylevel advances, so a match plays the entry it stands on and the next StartGame
  // takes the following one.
  int file = LevelFileNumberToPlay();
  if (isMultiplayer || multi) ++mylevel;
  std::string error;
  // On failure the containers stay empty, levelFileNumber keeps its old value and initLevel is not
  // started.
  if (!LevelData::Load(file, level, error)) {
    LevelFileFailed(error);
    return;
  }
  levelFileNumber = file;
  // The pool card takes the rows of this level's pool before the entry
  // animation moves it to its resting place (the cells are final first).
  FitScreen();
  // The same list that BuildPool lays out later, so the card has the right height before any tile
  // exists.
  const int tiles = int(AnswerRules::PoolNames(level).size());
  if (wideBoard) BoardLayout::FitPool(*this, tiles);
  else BoardLayout::FitPortraitPool(*this, tiles);
  question = level.question;
  if (quetionsText) quetionsText->text = question;
  LoadingScreen::StopLoading();
  if (answerShake) answerShake->SetEnabled(false);
  StartSequence(initLevel(), "initLevel");
  // In a match the hint row stays hidden, so its buttons are not enabled here.
  if (!isMultiplayer && !multi) EnableButtons();
}

void GameMnager::LevelFileFailed(const std::string& why) {
  qe::LogError("level file " + LevelData::Path(LevelFileNumberToPlay()) + " cannot be played: " + why);
  isGameOver = true;  // nothing on the board to play
  LoadingScreen::StopLoading();  // else the overlay stays up over every screen
  ShowNotice("This level could not be loaded.\nPlease try another one.");
  if (onLevelFailed) onLevelFailed();
}

// Runs the opening of a level in order: entry animation, slots, pool, saved answers, and one
// second later the guided moments, which are left out in a match.
qe::Sequence GameMnager::initLevel() {
  isTutorialON = false;
  if (tutorialBox) tutorialBox->SetActive(false);
  allButtonsintaractable = true;
  co_await IntroAnimation();
  answer = level.answer;
  // Must be set before BuildSlots, which uses it both to size the slots and to count them.
  answerCount = AnswerRules::AnswerCount(level);
  BuildSlots();
  BuildPool();
  // Started beside this sequence rather than awaited, so the clock below is reset without waiting
  // for the restore.
  StartSequence(SetSavedAnser(), "SetSavedAnser");
  // Play time counts from the finished board, not from the entry animation.
  time = 0;
  co_await qe::Wait(1);
  if (!isMultiplayer && gameType != "Multi" && onTutorialChecks) onTutorialChecks();
  co_await qe::Wait(1);
}

void GameMnager::BuildSlots() {
  auto* row = answerContainer->GetComponent<qe::HorizontalLayoutGroup>();
  float spacing = row ? row->spacing : 0;
  float size = AnswerRules::SlotSize(answerContainer->LocalRect().w, spacing, answerCount);
  for (int i = 0; i < answerCount; ++i) {
    qe::Node* slot = scene()->Instantiate(dropPrefab, answerContainer);
    slot->SetActive(true);
    slot->SetName("slot" + std::to_string(i));
    slot->rect.sizeDelta = {size, size};
    // The layout element carries sizes of its own, and a layout group reading them would not
    // follow the shrunken rectangle alone.
    if (size < 90)
      if (auto* le = slot->GetComponent<qe::LayoutElement>()) {
        le->minWidth = le->preferredWidth = size;
        le->minHeight = le->preferredHeight = size;
      }
    // The index in answerBlocks is the slot's position in the row; SetSavedAnser relies on this
    // when it sets answerId.
    answerBlocks.push_back({nullptr, slot, false});
  }
}

void GameMnager::BuildPool() {
  std::vector<std::string> L = AnswerRules::PoolNames(level);
  // Shuffles by drawing names at random. Erasing the first equal name instead of index k is
  // harmless with duplicates: from A, B, A a draw of the last A removes the first, and one A and
  // one B remain either way.
  while (!L.empty()) {
    int k = qe::Random::Shared().Range(0, int(L.size()));
    std::string pick = L[k];
    finishedListR.push_back(pick);
    L.erase(std::find(L.begin(), L.end(), pick));
  }
  auto* grid = optionsContainer->GetComponent<qe::GridLayoutGroup>();
  // Tiles are square, so the smaller side of the cell decides; without a grid the tile keeps its
  // prefab size.
  const float cell = grid ? std::min(grid->cellSize.x, grid->cellSize.y) : 0;
  for (size_t p = 0; p < finishedListR.size(); ++p) {
    qe::Node* holder = scene()->Instantiate(optionHolderPrefab, optionsContainer);
    holder->SetActive(true);
    holder->SetName("holder" + std::to_string(p));
    qe::Node* tile = scene()->Instantiate(itemPrefab, holder);
    tile->SetActive(true);
    tile->SetName("tile");
    if (cell > 0) tile->rect.sizeDelta = {cell * kTileFill, cell * kTileFill};
    auto* item = tile->GetComponent<ItemEmoji>();
    // Remembers the tile's home in the pool. EmojiCaption compares it with the current parent to
    // tell whether the tile still lies there.
    item->optionParent = holder;
    item->itemName = finishedListR[p];
    item->state = ItemState::Option;
    if (auto* pic = tile->GetComponent<qe::RawImage>()) pic->texture = "EmojisNew/" + finishedListR[p];
  }
}

// Puts saved answers back into their slots, one frame's end after the board was built. It applies
// only in single play and only when the answers were saved on the stage now being played.
qe::Sequence GameMnager::SetSavedAnser() {
  co_await qe::EndOfFrame();
  if (Global::stageNumber == Global::AnsStage && !isMultiplayer && gameType != "Multi") {
    // At most eight slots are restored, even if the row is longer.
    for (int i = 0; i < int(answerBlocks.size()) && i < 8; ++i) {
      const std::string& saved = Global::answerStrings[i];
      if (saved.empty()) continue;
      for (auto& holderPtr : optionsContainer->children()) {
        qe::Node* holder = holderPtr.get();
        // A tile that has left its holder cannot be claimed again, so a name saved for two slots
        // needs two tiles.
        if (holder->childCount() == 0) continue;
        auto* item = holder->child(0)->GetComponent<ItemEmoji>();
        if (!item || item->itemName != saved) continue;
        item->isHint = Global::answerHints[i] == 1;
        answerBlocks[i].item = item;
        item->state = ItemState::Answer;
        item->answerId = i;
        PlaceInSlot(item, i, true);
        // One tile fills the slot; further tiles of the same name stay in the pool.
        break;
      }
    }
  }
  // Runs even when nothing was restored, so the check cannot depend on a saved answer.
  CheckLevelComplete();
}

// Puts every part in its starting pose, then lets overlapping tweens bring them in: the line and
// question at once, the answer row after 0.5 s, the pool after 1 s and the hint row after 1.5 s.
qe::Sequence GameMnager::IntroAnimation() {
  AdManager::Get().ResetVideoButton();
  auto& tw = scene()->tweens();
  bool multi = isMultiplayer || gameType == "Multi";
  lineRect->rect.scale = {0, 1};
  for (qe::Node* n : {answerRect, optionsRect})
    if (auto* img = n->GetComponent<qe::Image>()) img->color = {1, 1, 1, 0};
  buttonsRect->SetActive(!multi);
  answerRect->rect.anchoredPosition = answerRectOrginal - qe::Vec2{0, 200};
  optionsRect->rect.anchoredPosition = optionsRectOrginal - qe::Vec2{0, 200};
  // Setting the place from the stored one also undoes the drop that DisableButtons gave the row on
  // the last board.
  buttonsRect->rect.anchoredPosition = buttonsRectOrginal - qe::Vec2{0, 1400};
  if (quetionsText) quetionsText->color = {1, 1, 1, 0};
  co_await qe::Wait(0.4);
  PlaySound(questionAppear);
  tw.Scale(lineRect, {1, 1}, 0.5f);
  tw.Color(textRect, qe::Color::White(), 0.3f).SetDelay(0.3f);
  tw.Scale(textRect, {1.5f, 1.5f}, 0.5f).SetDelay(0.5f);
  tw.Color(answerRect, qe::Color::White(), 0.5f).SetDelay(0.5f);
  tw.Move(answerRect, multi ? answerRectOrginal - qe::Vec2{0, 100} : answerRectOrginal, 0.5f).SetDelay(0.5f);
  // In a match the question and line rest 100 lower, in step with the answer row and the pool.
  const qe::Vec2 matchDrop{0, multi ? 100.f : 0.f};
  tw.Move(textRect, textRectOrginal - matchDrop, 0.5f);
  tw.Move(lineRect, lineRectOrginal - matchDrop, 0.5f);
  tw.Scale(textRect, {1, 1}, 0.5f).SetDelay(1);
  tw.Color(optionsRect, qe::Color::White(), 0.5f).SetDelay(1);
  // In a match the pool takes the hint row's room: it moves down with the row
  // above it (the hint row lives in another layout space, so its position
  // itself is no place for the pool).
  tw.Move(optionsRect, multi ? optionsRectOrginal - qe::Vec2{0, 100} : optionsRectOrginal, 0.5f).SetDelay(1);
  tw.Move(buttonsRect, buttonsRectOrginal, 0.5f).SetDelay(1.5f);
  lastClickTime = Global::now();
  // Long enough for the pool's tweens, which begin at 1 s and take 0.5 s, so initLevel fills a
  // card already at rest. The hint row only sets off now and arrives half a second later.
  co_await qe::Wait(1.5);
}

void GameMnager::EnableButtons() {
  hint1Process = false;
  for (qe::Button* b : {hint1AdButton, hint1Button, hintSolveButton, askButton})
    if (b) b->interactable = true;
  // The broadcast carries the state to components on the button's node and below it, beyond the
  // button's own flag.
  if (hint1Button) hint1Button->node()->BroadcastMessage("SetInteractable", true);
  if (hintSolveButton) hintSolveButton->node()->BroadcastMessage("SetInteractable", true);
}

void GameMnager::DisableButtons() {
  hint1Process = false;
  // The move starts from where the row is now, so a second call sends it lower still; the stored
  // resting place is not touched.
  if (buttonsRect)
    scene()->tweens().Move(buttonsRect, buttonsRect->rect.anchoredPosition - qe::Vec2{0, 1400}, 0.5f);
  for (qe::Button* b : {hint1AdButton, hint1Button, hintSolveButton, askButton})
    if (b) b->interactable = false;
  if (hint1Button) hint1Button->node()->BroadcastMessage("SetInteractable", false);
  if (hintSolveButton) hintSolveButton->node()->BroadcastMessage("SetInteractable", false);
}

// Shows the text for three seconds, and does nothing on a board without a notice node.
void GameMnager::ShowNotice(const std::string& text) {
  if (!noticeText) return;
  noticeText->SetActive(true);
  if (auto* t = noticeText->GetComponentInChildren<qe::Text>()) t->text = text;
  Invoke("hideNotice", 3, [this] { noticeText->SetActive(false); });
}

void GameMnager::PlaySound(const qe::AudioClip& clip) {
  if (SoundManager::instance) SoundManager::instance->PlayClip(clip, false);
}

void GameMnager::ShowRow(const std::string& sprite) {
  // An empty name keeps the current picture.
  if (answerBg && !sprite.empty()) answerBg->sprite = sprite;
}
