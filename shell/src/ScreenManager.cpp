/*
 * Keeps at most one animated panel open. Opening a panel starts the closing of the one before it,
 * whose node stays active until its closing animation has finished. The UI selection moves along
 * with the panels.
 */
#include "shell/ScreenManager.h"

#include <vector>

#include "engine/AnimationPlayer.h"
#include "engine/Node.h"
#include "engine/ui/Selectable.h"
#include "shell/UiSelection.h"

void ScreenManager::OnEnable() {
  if (initiallyOpen) OpenPanel(initiallyOpen);
}

void ScreenManager::OpenPanel(qe::AnimationPlayer* anim) {
  if (!anim || anim == m_Open) return;
  qe::Node* panel = anim->node();
  panel->SetActive(true);
  // Read before CloseCurrent, which changes the selection; it is stored only afterwards, so that
  // CloseCurrent still restores the element saved for the panel it closes.
  qe::Selectable* selectedNow = UiSelection::current();
  panel->SetAsLastSibling();
  CloseCurrent();
  m_PreviouslySelected = selectedNow;
  m_Open = anim;
  m_Open->SetBool(k_OpenTransitionName, true);
  UiSelection::SetSelected(FindFirstEnabledSelectable(panel));
}

qe::Selectable* ScreenManager::FindFirstEnabledSelectable(qe::Node* object) {
  std::vector<qe::Selectable*> all;
  object->GetComponentsInChildren(all, true);
  for (qe::Selectable* s : all)
    if (s->node()->activeInHierarchy() && s->IsInteractable()) return s;
  return nullptr;
}

void ScreenManager::CloseCurrent() {
  if (!m_Open) return;
  m_Open->SetBool(k_OpenTransitionName, false);
  UiSelection::SetSelected(m_PreviouslySelected);
  StartSequence(DisablePanelDeleyed(m_Open));
  m_Open = nullptr;
}

qe::Sequence ScreenManager::DisablePanelDeleyed(qe::AnimationPlayer* anim) {
  bool closedStateReached = false;
  bool wantToClose = true;
  // Setting the open flag again during the close ends the wait and leaves the node active.
  while (!closedStateReached && wantToClose) {
    if (!anim->isInTransition()) closedStateReached = anim->currentStateName() == k_ClosedStateName;
    wantToClose = !anim->GetBool(k_OpenTransitionName);
    co_await qe::EndOfFrame();
  }
  if (wantToClose) anim->node()->SetActive(false);
}
