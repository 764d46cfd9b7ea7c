#pragma once
// The back-key behaviour of a popup panel: while the panel shows, its Close
// sits on the back stack; each showing removes exactly the entry it pushed,
// whether it closes by the back key or by a button.
#include <functional>

#include "engine/Component.h"

class PopupEscape : public qe::Cloneable<PopupEscape> {
 public:
  std::function<void()> myAction;  // what the back key does besides hiding; may be empty
  bool ihaveAnimation = false;     // the popup hides itself, so the back key must not
  bool doneAction = false;         // the back key handled this showing

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  // The back key.
  void Close();

  // How many popups that take the back key are showing: a modal popup is up.
  static int Showing() { return showing_; }

 private:
  static int showing_;
  bool counted_ = false;
};
