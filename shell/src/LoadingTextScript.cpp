#include "shell/LoadingTextScript.h"

#include "engine/Node.h"

void LoadingTextScript::Awake() {
  if (!mTextPannel) return;
  auto& r = mTextPannel->rect;
  // Bottom edge kBottom above the parent's bottom, top edge -kTop below its top.
  r.anchorMin.y = 0;
  r.anchorMax.y = 1;
  r.sizeDelta.y = kTop - kBottom;
  r.anchoredPosition.y = kBottom + r.sizeDelta.y * r.pivot.y;
}
