#pragma once
// Switches animated panels, one open at a time. Each panel has an animation
// player with a bool parameter "Open" and a state "Closed"; a closed panel is
// hidden once its closing has reached "Closed", unless it was reopened first.
#include "engine/Component.h"

namespace qe {
class AnimationPlayer;
class Node;
class Selectable;
}  // namespace qe

class ScreenManager : public qe::Component {
 public:
  static constexpr const char* k_OpenTransitionName = "Open";
  static constexpr const char* k_ClosedStateName = "Closed";

  qe::AnimationPlayer* initiallyOpen = nullptr;
  qe::AnimationPlayer* m_Open = nullptr;
  qe::Selectable* m_PreviouslySelected = nullptr;

  void OnEnable() override;
  void OpenPanel(qe::AnimationPlayer* anim);
  void CloseCurrent();
  static qe::Selectable* FindFirstEnabledSelectable(qe::Node* object);

 private:
  qe::Sequence DisablePanelDeleyed(qe::AnimationPlayer* anim);
};
