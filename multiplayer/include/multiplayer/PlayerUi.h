#pragma once
// The widget that shows a player: one of the four waiting slots of the search
// screen, or the player's bar during the match (picture, name, progress fill).
// A bot's name carries a robot badge wherever it is shown.
#include <string>

#include "engine/Component.h"

namespace qe {
class Image;
class Node;
class Text;
}  // namespace qe
class PlayerManager;

class PlayerUi : public qe::Cloneable<PlayerUi> {
 public:
  bool preUI = false;
  bool localplayerspreUI = false;
  qe::Image* myimage = nullptr;
  qe::Text* Name = nullptr;
  std::string questionMark = "EmojisNew/red_question_mark";
  std::string placeholderImage = "EmojisNew/bust_in_silhouette";
  qe::Image* myNextimage = nullptr;
  qe::Image* PlayerHealthSlider = nullptr;
  qe::Node* botBadge = nullptr;
  PlayerManager* _target = nullptr;

  void Awake() override;
  void OnEnable() override;
  void Update() override;
  void OnDestroy() override;
  void RemapReferences(const qe::NodeMap& map) override;

  void SetTarget(PlayerManager* target);
  void Setimage();
  void CallNextimageAnimation();
  // The target is going away.
  void TargetGone() { _target = nullptr; }
  bool ShowsQuestionMark() const;

  // The searching animation of a slot's picture parent.
  static void StartSearching(qe::Node* n);
  static void StopSearching(qe::Node* n);

 private:
  void ShowBadge();
  void NativeSize();
  bool hadTarget_ = false;
};
