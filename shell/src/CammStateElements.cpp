/*
 * Passes a button press on to the subscribed callbacks, then disables the button on its own node
 * until Called enables it again three seconds later.
 */
#include "shell/CammStateElements.h"

#include "engine/Node.h"
#include "engine/ui/Button.h"

std::map<int, CammStateElements::ButtonDelegate>& CammStateElements::ButtonDelegateEvent() {
  static std::map<int, ButtonDelegate> event;
  return event;
}

int CammStateElements::Subscribe(ButtonDelegate d) {
  // Ids start at 1 and are not reused, so 0 can stand for no subscription.
  static int next = 1;
  ButtonDelegateEvent()[next] = std::move(d);
  return next++;
}

void CammStateElements::Unsubscribe(int id) { ButtonDelegateEvent().erase(id); }

void CammStateElements::ButtonCall() {
  auto subscribers = ButtonDelegateEvent();  // a callback may unsubscribe
  for (auto& [id, d] : subscribers)
    if (d) d();
  Invoke("Called", 3, [this] { Called(); });
  if (auto* b = node()->GetComponent<qe::Button>()) b->SetEnabled(false);
}

void CammStateElements::Called() {
  if (auto* b = node()->GetComponent<qe::Button>()) b->SetEnabled(true);
}
