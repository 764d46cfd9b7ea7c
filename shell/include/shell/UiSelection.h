#pragma once
// The UI element that keyboard or gamepad navigation would act on. Pointer and
// touch input keep no selection: setting one clears it again unless button
// navigation is on.
namespace qe {
class Selectable;
}

class UiSelection {
 public:
  static qe::Selectable* current() { return current_; }
  // Selects, then clears again unless navigation by buttons is on.
  static void SetSelected(qe::Selectable* element);
  static bool buttonNavigation;

 private:
  static qe::Selectable* current_;
};
