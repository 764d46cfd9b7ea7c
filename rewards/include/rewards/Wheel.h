#pragma once
// The prize wheel popup. The wheel is a physics body: a spin sets a random
// starting segment and gives it one clockwise push, angular drag slows it, the
// pointer ticks at every segment once it is slow, and where it stops decides
// the prize, which is added at once and flown into the coin header.
//
// The component sits on the turning disc, whose first twelve children are the
// segment highlights in segment order; the popup around it is the disc's parent.
#include <string>
#include <vector>

#include "engine/AudioClip.h"
#include "engine/Component.h"
#include "engine/Sequence.h"

namespace qe {
class AnimationPlayer;
class Button;
class Node;
class RigidBody2D;
class Text;
}  // namespace qe

class Wheel : public qe::Component {
 public:
  static Wheel* instance;

  bool spinWheel = true;    // at rest, may be spun
  bool soundwheel = false;  // stops the fast tick loop
  qe::Button* spinbutton = nullptr;
  qe::Button* spinAdButton = nullptr;
  std::string available, notavailable;  // looks of spinbutton
  int angle = 0;                        // the segment under the pointer (12 while crossing 0)
  int coinstogo = 0;
  int coinsStart = 0;
  qe::Node* coinImage = nullptr;
  qe::Node* tick = nullptr;  // the pointer, with its "Tick" animation
  std::vector<qe::Text*> spinTexts;
  qe::Button* close = nullptr;
  // Announces the prize when the wheel stops ("+20!", "So close!" for none);
  // hidden while the wheel is at rest before a spin and while it turns.
  qe::Node* resultCallout = nullptr;
  qe::Text* resultText = nullptr;  // its line
  qe::AudioClip tickClip;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void OnDestroy() override;

  void StartSpin();
  void RotateWheel();
  void updateImage();
  void ClosePopup();
  void soundDo();
  qe::Sequence CoinAnimation(int coins, int coinsTogo);

 private:
  qe::RigidBody2D* body() const;
  qe::AnimationPlayer* pointer() const;
  void ResetSegments();
  void ShowCallout(int coins);
  void HideCallout();
  void PointerTick();
  void Turning();
  void Rest(int z);
  void PayPrize();
  void UpdateLabels();
  void SetButtonLook(bool canSpin);
  void LogSpin();
};
