#pragma once
// The invite window: one row per invitable friend (picture, first name, check
// box), a select-all box and Send. Rows are built from the friends cache the
// first time the window opens with friends to show, and again after another
// player logs in.
#include <string>
#include <vector>

#include "engine/Component.h"

namespace qe {
class Node;
class Toggle;
}  // namespace qe

class InviteFriends : public qe::Cloneable<InviteFriends, qe::Component> {
 public:
  static InviteFriends* instance;
  qe::Node* userPrefab = nullptr;         // a row: "name" text, "toggle" check box, "picture" raw image
  qe::Toggle* selectAllToggle = nullptr;
  qe::Node* friendsconentTrans = nullptr;
  qe::Node* emptyText = nullptr;          // shown when there is nobody to invite
  bool initialized = false;
  std::vector<qe::Toggle*> toggleList;

  void Awake() override;
  void OnDestroy() override;
  void OnEnable() override;

  void ToggleSelectAll();
  void ToggleChanged(bool value);
  void SendInvite();
  // Drops the rows (another player logged in, or nobody is).
  void Clear();

 private:
  void BuildRows();
  void ShowPicture(qe::Node* row, const std::string& file);
  std::string builtFor_;  // the social id the rows were built for
};
