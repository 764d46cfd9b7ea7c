#pragma once
// The button of the scrolling strip: pressing it sets every StateElement
// spinning, and the button rests for 3 s.
#include <functional>
#include <map>

#include "engine/Component.h"

class CammStateElements : public qe::Component {
 public:
  using ButtonDelegate = std::function<void()>;
  // Subscribers by id (StateElement subscribes while active).
  static std::map<int, ButtonDelegate>& ButtonDelegateEvent();
  static int Subscribe(ButtonDelegate d);
  static void Unsubscribe(int id);

  void ButtonCall();
  void Called();
};
