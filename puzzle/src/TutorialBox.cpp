#include "puzzle/TutorialBox.h"

#include "engine/Node.h"

void TutorialBox::OnEnable() {
  if (tutorialBg) tutorialBg->SetActive(true);
  if (!handRect) return;
  auto* frames = handRect->GetComponent<TutorialHandFrames>();
  if (!frames) frames = handRect->AddComponent<TutorialHandFrames>();
  frames->Play(handClick, kClickFps, true);
}

void TutorialBox::OnDisable() {
  if (tutorialBg) tutorialBg->SetActive(false);
  if (!handRect) return;
  if (auto* frames = handRect->GetComponent<TutorialHandFrames>()) frames->Stop();
}
