/*
 * Makes the back action pause the game while the panel is enabled, and fits the pause header
 * between the level and coin headers.
 */
#include "puzzle/GamePanelUI.h"

#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/ui/LayoutGroup.h"
#include "puzzle/GameMnager.h"
#include "shell/MenuManager.h"

void GamePanelUI::OnEnable() {
  MenuManager* mm = MenuManager::instance;
  if (!mm) return;
  mm->ClearBackStack();
  mm->PushButton(
      [] {
        if (GameMnager::instance) GameMnager::instance->OnPause();
      },
      node());
}

void GamePanelUI::Start() {
  if (!headPausePanel || !levelHeadPanel || !coinHeadPanel) return;
  float W = (baseCanvas ? baseCanvas : scene()->root())->LocalRect().w;
  float wl = levelHeadPanel->rect.sizeDelta.x, wc = coinHeadPanel->rect.sizeDelta.x;
  // With W 1000, level 200 and coins 300, b is 500 and x is 500 - 300 - 250 = -50, measured from
  // the middle.
  float b = W - (wl + wc);
  headPausePanel->rect.sizeDelta.x = b;
  headPausePanel->rect.anchoredPosition.x = W / 2 - wc - b / 2;
  auto* row = headPausePanel->GetComponent<qe::HorizontalLayoutGroup>();
  float spacing = row ? row->spacing : 0;
  if (pauseBtn && pauseBtn->rect.sizeDelta.x + spacing > 0.97f * b) {
    float side = 0.97f * b - spacing;
    pauseBtn->rect.sizeDelta = {side, side};
  }
}
