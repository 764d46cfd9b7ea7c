/*
 * Switches a whole list of nodes on or off, skipping a null list and null entries.
 */
#include "shell/PlatformWidgets.h"

#include "engine/Node.h"

void PlatformSpecicfic::SetActive(const std::vector<qe::Node*>* objects, bool active) {
  if (!objects) return;
  for (qe::Node* n : *objects)
    if (n) n->SetActive(active);
}
