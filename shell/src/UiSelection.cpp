/*
 * Keeps one shared selected element, stored as null while buttonNavigation is off.
 */
#include "shell/UiSelection.h"

qe::Selectable* UiSelection::current_ = nullptr;
bool UiSelection::buttonNavigation = false;

void UiSelection::SetSelected(qe::Selectable* element) {
  current_ = element;
  if (!buttonNavigation) current_ = nullptr;
}
