// GameMnager: the hint, the video hint and the solve.
#include <set>

#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/SettingsStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Collider2D.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/Text.h"
#include "progress/Global.h"
#include "puzzle/GameMnager.h"
#include "puzzle/ItemEmoji.h"
#include "services/AdManager.h"
#include "services/AnalyticsManager.h"
#include "shell/Header.h"
#include "shell/MenuManager.h"

namespace {
// Both prices are in coins and go to Global::SpendCoins and, when it refuses, to onNotEnoughCoins.
constexpr int kHintPrice = 10;
constexpr int kSolvePrice = 99;

// Does nothing when there is no settings store.
void StoreFlag(const char* key) {
  if (qe::SettingsStore* s = Global::Store()) s->SetString(key, "Yes");
}
}  // namespace

// Looks first at the tile seated in the holder, then at tiles in flight under canvasTrans. The
// tile in the player's hand doesn't count, and null means the holder has no tile to give.
ItemEmoji* GameMnager::PoolTileOf(qe::Node* holder) const {
  if (holder->childCount() > 0) return holder->child(0)->GetComponent<ItemEmoji>();
  // A tile on its way back to this holder belongs to the pool already.
  for (auto& child : canvasTrans->children())
    if (auto* item = child->GetComponent<ItemEmoji>())
      if (item->optionParent == holder && item->state == ItemState::Option && item != beingDraged) return item;
  return nullptr;
}

// With holders showing A, B, A, a search for A returns the third one. Null means no pool tile has
// that name.
ItemEmoji* GameMnager::PoolCandidate(const std::string& name) const {
  ItemEmoji* found = nullptr;
  for (auto& holder : optionsContainer->children()) {
    ItemEmoji* item = PoolTileOf(holder.get());
    if (item && item->itemName == name) found = item;  // the last one in pool order
  }
  return found;
}

// The order matters: checkForAnsswer rewrites ansAtEnd and ansEnd, and the second line reads the
// fresh values. Locked hint tiles in the row are not offered.
bool GameMnager::HintCanAct() {
  if (checkForAnsswer()) return false;  // the row is right already, only not judged yet
  return PoolCandidate(ansAtEnd) || RowCandidate(ansAtEnd, ansEnd, false);
}

// Counts tiles by name, copies included, so an answer with the same emoji twice needs two such
// tiles. The empty check also protects answer.back() below.
bool GameMnager::SolveCanFinish() {
  if (checkForAnsswer() || answer.empty()) return false;
  // The solve builds the last accepted answer: each of its emojis needs a tile.
  std::multiset<std::string> tiles;
  for (auto& holder : optionsContainer->children())
    if (ItemEmoji* item = PoolTileOf(holder.get())) tiles.insert(item->itemName);
  for (const auto& b : answerBlocks)
    if (b.item) tiles.insert(b.item->itemName);
  for (const auto& block : answer.back().blocks)
    for (const auto& e : block.emojis) {
      auto it = tiles.find(e.emojiName);
      if (it == tiles.end()) return false;
      // Erasing through the iterator uses up one copy; erasing by name would drop every copy at
      // once.
      tiles.erase(it);
    }
  return true;
}

// Searches slots from the given index to the right. A negative index starts at slot 0, and one
// past the end finds nothing.
ItemEmoji* GameMnager::RowCandidate(const std::string& name, int from, bool includeHints) const {
  for (int i = std::max(0, from); i < int(answerBlocks.size()); ++i) {
    ItemEmoji* item = answerBlocks[i].item;
    if (item && item->itemName == name && (includeHints || !item->isHint)) return item;
  }
  return nullptr;
}

// The index must be a valid, free slot, which both callers check. isHint has to be set before the
// flight, because PlaceInSlot reads it on landing to lock the slot. With its collider off, the
// tile can't be grabbed on the way.
void GameMnager::SendHintTile(ItemEmoji* candidate, int index) {
  candidate->isHint = true;
  if (auto* c = candidate->node()->GetComponent<qe::Collider2D>()) c->SetEnabled(false);
  if (auto* le = candidate->node()->GetComponent<qe::LayoutElement>()) le->ignoreLayout = true;
  candidate->node()->SetParent(canvasTrans, true);
  StartSequence(InsertAnswer(candidate, index));
}

void GameMnager::ShowBalance() {
  if (coinText) coinText->text = std::to_string(Global::coins);
  if (Header::instace) Header::instace->updateCoinText();
}

void GameMnager::SetHintInteractable(qe::Button* b, bool on) {
  if (!b) return;
  b->interactable = on;
  b->node()->BroadcastMessage("SetInteractable", on);
}

// Turns on the button the tutorial did not cover: the solve button after the hint's tutorial, the
// hint button after the solve's.
void GameMnager::EndTutorialBox(bool forHint) {
  isTutorialON = false;
  if (tutorialBox) tutorialBox->SetActive(false);
  SetHintInteractable(forHint ? hintSolveButton : hint1Button, true);
  SetHintInteractable(askButton, true);
  if (MenuManager::instance && MenuManager::instance->header) MenuManager::instance->header->SetActive(true);
}

static bool LastSlotBusy(const std::vector<AnswerBlock>& blocks) {
  return !blocks.empty() && blocks.back().item;
}

// The paid way into a hint: it checks that a hint can act, then takes the coins or closes the
// tutorial box, and leaves the move to UseHint1. hint1Process blocks a second press meanwhile, so
// each early return after it is set must clear it again.
void GameMnager::OnUseHint1() {
  if (isInsertAns && LastSlotBusy(answerBlocks)) return;
  if (isGameOver || hint1Process) return;
  hint1Process = true;
  StoreFlag("HintUsed");
  if (!HintCanAct()) {  // nothing a hint could place: no charge, no free box used up
    hint1Process = false;
    return;
  }
  if (isTutorialON && tutorialType == TutorialType::Hint) {
    EndTutorialBox(true);
  } else {
    if (!Global::SpendCoins(kHintPrice, CoinReason::Hint)) {
      hint1Process = false;
      if (onNotEnoughCoins) onNotEnoughCoins(kHintPrice);
      return;
    }
    ShowBalance();
  }
  PlaySound(hint1Clip);
  UseHint1();
}

// Places one hint without charging for it. The tile wanted comes from the pool first, else from
// the row at or after the slot to fill.
void GameMnager::UseHint1() {
  PlaySound(hint1Clip);
  if (isTutorialON && tutorialType == TutorialType::Hint) EndTutorialBox(true);
  hint1Process = true;
  if (!checkForAnsswer()) {
    // Name and slot are copied because the next checkForAnsswer call overwrites both fields.
    const std::string name = ansAtEnd;
    const int index = ansEnd;
    ItemEmoji* candidate = PoolCandidate(name);
    if (!candidate) {
      candidate = RowCandidate(name, index, false);
      if (candidate) RemoveAnswer(candidate);
    }
    // If the candidate stood in this very slot, RemoveAnswer has already emptied it, so a tile
    // found here is another one and goes back to the pool.
    if (index >= 0 && index < int(answerBlocks.size()) && answerBlocks[index].item) {
      ItemEmoji* evicted = answerBlocks[index].item;
      RemoveAnswer(evicted);
      StartSequence(AddOptions(evicted));
    }
    if (candidate && index >= 0 && index < int(answerBlocks.size())) SendHintTile(candidate, index);
  }
  if (checkForAnsswer()) DisableButtons();
  isPaused = false;
  hint1Process = false;
  AlternateHintButtons();
  AnalyticsManager::LogEvent("Hint", "Hint_used",
                             Global::getStageStartNumber() + Global::levelNumber[Global::stageNumber]);
}

// Swaps the two hint buttons after each hint. The coin button gives way only when a video is
// ready, while the video button always gives way to the coin button.
void GameMnager::AlternateHintButtons() {
  if (!hint1Button || !hint1AdButton) return;
  if (hint1AdButton->node()->activeSelf()) {
    hint1Button->node()->SetActive(true);
    hint1AdButton->node()->SetActive(false);
  } else if (hint1Button->node()->activeSelf() && AdManager::Get().IsVideoAdAvailable()) {
    hint1Button->node()->SetActive(false);
    hint1AdButton->node()->SetActive(true);
  }
}

void GameMnager::OnUseHintSolve() {
  if (isGameOver) return;
  if (isInsertAns && LastSlotBusy(answerBlocks)) return;
  StoreFlag("HintSolvedUsed");
  if (!SolveCanFinish()) return;  // a solve that could not finish is not sold
  if (isTutorialON && tutorialType == TutorialType::Solve) {
    EndTutorialBox(false);
  } else {
    if (!Global::SpendCoins(kSolvePrice, CoinReason::Solve)) {
      if (onNotEnoughCoins) onNotEnoughCoins(kSolvePrice);
      return;
    }
    allButtonsintaractable = false;
    ShowBalance();
  }
  // GameOver passes this to the rating and then clears it.
  hintSloveUsed = true;
  // HandlePointer and OnReset both stop on this flag, so the player can't move tiles while the
  // solve is placing them.
  allButtonsintaractable = false;
  DisableButtons();
  PlaySound(hintSolveClip);
  StartSequence(solveAnswer(), "solveAnswer");
  isPaused = false;
  AnalyticsManager::LogEvent("Solve", "Solve_used",
                             Global::getStageStartNumber() + Global::levelNumber[Global::stageNumber]);
}

// Each pass asks checkForAnsswer which emoji belongs in which slot and sends that tile there,
// until the row is right. The limit of 1000 passes ends the loop if passes stop making progress.
qe::Sequence GameMnager::solveAnswer() {
  int count = 0;
  while (!checkForAnsswer() && count < 1000) {
    ++count;
    // Copies are needed here: tiles landing during the wait below run the answer check, which
    // rewrites both fields.
    const std::string name = ansAtEnd;
    const int index = ansEnd;
    ItemEmoji* candidate = PoolCandidate(name);
    if (!candidate) {
      // Unlike a single hint, the solve may also move tiles that earlier hints locked in the row.
      candidate = RowCandidate(name, index, true);
      if (candidate) RemoveAnswer(candidate);
    }
    bool waited = false;
    if (index >= 0 && index < int(answerBlocks.size()) && answerBlocks[index].item &&
        answerBlocks[index].item != candidate) {
      ItemEmoji* evicted = answerBlocks[index].item;
      RemoveAnswer(evicted);
      StartSequence(AddOptions(evicted));
      // Longer than the 0.2 s flight of AddOptions, so the evicted tile is normally back in its
      // holder before the next one is sent.
      co_await qe::Wait(0.5);
      waited = true;
    }
    // The slot is tested again because it may have been filled during the wait.
    if (candidate && index >= 0 && index < int(answerBlocks.size()) && !answerBlocks[index].item)
      SendHintTile(candidate, index);
    (void)waited;
  }
}
