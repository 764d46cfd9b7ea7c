#include "KeyboardPlay.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/Input.h"
#include "engine/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/KeyboardFocus.h"
#include "puzzle/GameMnager.h"
#include "puzzle/ItemEmoji.h"

namespace {

// The buttons Enter presses when nothing is focused yet, best first: a popup's
// answer, then the screen's way on. The share offer's answer comes after the
// play button (the main menu has a share button too) and before any close.
const char* const kDefaults[] = {"yesButton", "okButton", "nextButton", "resumeButton", "playButton",
                                 "spinbutton", "startButton", "shareButton", "closeButton"};

qe::Node* PickDefault(const std::vector<qe::Node*>& reachable) {
  for (const char* name : kDefaults)
    for (qe::Node* n : reachable)
      if (n->name() == name) return n;
  // On the board: the first tile of the pool (the list is in reading order).
  for (qe::Node* n : reachable)
    if (n->name().rfind("holder", 0) == 0) return n;
  return nullptr;
}

// The board in play: the tiles can be moved.
GameMnager* Playing() {
  GameMnager* gm = GameMnager::instance;
  if (!gm || !gm->node()->activeInHierarchy() || gm->isGameOver || gm->isPaused) return nullptr;
  return gm;
}

bool TapIfReachable(qe::KeyboardFocus* focus, qe::Node* n) {
  if (!n || !focus->Reachable(n)) return false;
  focus->Tap(n);
  return true;
}

// The hint key presses whichever hint button shows (the coin one or the video one).
bool TapShown(qe::KeyboardFocus* focus, std::initializer_list<qe::Button*> buttons) {
  for (qe::Button* b : buttons)
    if (b && b->node()->activeInHierarchy()) return TapIfReachable(focus, b->node());
  return false;
}

// The rightmost tile the player put in the row (hint tiles stay).
qe::Node* LastPlacedSlot(GameMnager* gm) {
  for (int i = int(gm->answerBlocks.size()) - 1; i >= 0; --i) {
    ItemEmoji* item = gm->answerBlocks[size_t(i)].item;
    if (item && !item->isHint && item->state == ItemState::Answer && item->node()->parent() == gm->answerBlocks[size_t(i)].blockTrans)
      return gm->answerBlocks[size_t(i)].blockTrans;
  }
  return nullptr;
}

qe::Node* PoolHolder(GameMnager* gm, int index) {
  if (!gm->optionsContainer || index >= gm->optionsContainer->childCount()) return nullptr;
  qe::Node* holder = gm->optionsContainer->child(index);
  return holder->childCount() > 0 && holder->child(0)->GetComponent<ItemEmoji>() ? holder : nullptr;
}

bool OnKey(qe::KeyboardFocus* focus, const qe::KeyPress& k) {
  if (k.ctrl || k.alt) return false;
  GameMnager* gm = Playing();
  if (k.key == "p") {
    // As the back key does, wherever the board shows (paused or not).
    if (!GameMnager::instance || !GameMnager::instance->node()->activeInHierarchy()) return false;
    qe::Input::Get().backKeyDown = true;
    return true;
  }
  if (!gm) return false;
  if (k.key == "h") return TapShown(focus, {gm->hint1Button, gm->hint1AdButton});
  if (k.key == "s") return TapShown(focus, {gm->hintSolveButton});
  if (k.key == "backspace") return TapIfReachable(focus, LastPlacedSlot(gm));
  if (k.key.size() == 1 && k.key[0] >= '1' && k.key[0] <= '9') return TapIfReachable(focus, PoolHolder(gm, k.key[0] - '1'));
  return false;
}

}  // namespace

void InstallKeyboardPlay(qe::KeyboardFocus* focus) {
  focus->pickDefault = PickDefault;
  focus->onKey = [focus](const qe::KeyPress& k) { return OnKey(focus, k); };
}
