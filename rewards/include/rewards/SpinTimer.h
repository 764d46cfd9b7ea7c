#pragma once
// The spin button of the menus and the game screen: the free spins left or the
// time to the next batch, its two looks, a nudge when a fresh batch is ready,
// and, at the main menu with a full batch, opening the wheel by itself.
#include <string>

#include "engine/Component.h"

namespace qe {
class Button;
class Text;
}  // namespace qe

class SpinTimer : public qe::Component {
 public:
  qe::Button* spinbutton = nullptr;
  std::string available, notavailable;  // the button's looks
  qe::Text* text = nullptr;             // the text line (the button's second child)
  // The game screen's button takes its place by the play rules; the main
  // menu's stays where the menu put it.
  bool placeOnGameScreen = false;
  float nudgeX = 20;  // where the nudge moves the button's x

  void OnEnable() override;
  void Start() override;
  void Update() override;
  void OnDisable() override;

  void updateImage();
  void updateImage(bool spinAvailable);
  void WheelActive();

 private:
  void Place();
  void Nudge();
};
