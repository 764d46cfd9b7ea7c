// The player object template, the in-match player bar, and the match HUD over
// the puzzle board: the clock, the pause button and the four bars.
#include "MultiplayerParts.h"
#include "engine/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Text.h"
#include "multiplayer/MultiplayerGameManager.h"
#include "multiplayer/PlayerManager.h"
#include "multiplayer/PlayerUi.h"
#include "puzzle/GameMnager.h"
#include "scene/UiFactory.h"

namespace mp {

namespace {

qe::Node* BuildBar(qe::Node* templates) {
  qe::Node* bar = ui::Box(templates, "PlayerBar", {0, 0}, {168, 92});
  // This local shares its name with the ui namespace, yet the ui:: calls below still work: a name
  // before :: is looked up among namespaces and types, not variables.
  auto* ui = bar->AddComponent<PlayerUi>();
  ui::AddImage(bar, "", {0.08f, 0.06f, 0.2f, 0.45f})->raycastTarget = false;
  qe::Node* pic = ui::Box(bar, "picture", {-52, 10}, {58, 58});
  ui->myimage = ui::AddImage(pic, "");
  ui->myimage->preserveAspect = true;
  // The badge node is written straight into the component, which can then show it for bots.
  ui->Name = NameWithBadge(bar, {22, 22}, {86, 34}, 26, qe::Color::White(), &ui->botBadge);
  qe::Node* track = ui::Box(bar, "track", {0, -30}, {150, 16});
  ui::AddImage(track, "", {1, 1, 1, 0.25f})->raycastTarget = false;
  qe::Node* fill = ui::Box(track, "fill", {0, 0}, {150, 16});
  ui->PlayerHealthSlider = ui::AddImage(fill, "", qe::Color::Hex(0x5BD16A));
  // The fill is as large as its track, so fillAmount is the share of the track covered: 0 starts
  // the bar empty and 0.5 would cover 75 of its 150 units.
  ui->PlayerHealthSlider->type = qe::Image::Type::Filled;
  ui->PlayerHealthSlider->fillAmount = 0;
  ui->PlayerHealthSlider->raycastTarget = false;
  return bar;
}

}  // namespace

qe::Node* BuildPlayerTemplates(qe::Node* root, MultiplayerGameManager* mgm) {
  qe::Node* templates = root->AddChild("playerTemplates");
  // The templates stay under a switched-off parent, so they never show or run themselves. The
  // bar's own switch is left on, so a copy placed under an active parent shows at once, unlike a
  // copy of the player.
  templates->SetActive(false);
  qe::Node* bar = BuildBar(templates);
  // The player object: no picture of its own, seen through its slot and bar.
  qe::Node* player = templates->AddChild("Player");
  player->SetTag("Player");
  player->SetActive(false);  // copies wake once they are told what they are
  player->AddComponent<PlayerManager>()->PlayerUiPrefab = bar;
  mgm->playerPrefab = player;
  return templates;
}

void BuildMatchHud(qe::Node* gamePanel, MultiplayerGameManager* mgm) {
  // The static instance may not be set yet when the HUD is built, so the component is then taken
  // from the panel. One of the two must exist, since gm is used unchecked.
  GameMnager* gm = GameMnager::instance ? GameMnager::instance : gamePanel->GetComponent<GameMnager>();
  qe::Node* hud = gm->HudLeft1;
  // The existing HudLeft1 node is reused: it is stretched over the panel's full width and hangs
  // 210 units down from its top edge.
  hud->rect.anchorMin = {0, 1};
  hud->rect.anchorMax = {1, 1};
  hud->rect.pivot = {0.5f, 1};
  hud->rect.anchoredPosition = {0, 0};
  hud->rect.sizeDelta = {0, 210};
  ui::AddImage(hud, "", {0.08f, 0.06f, 0.2f, 0.35f})->raycastTarget = false;
  qe::Node* clock = ui::Box(hud, "clock", {0, -52}, {220, 80});
  clock->rect.anchorMin = clock->rect.anchorMax = {0, 1};
  // Set again because the anchors moved to the left corner: x now counts from the left edge, so
  // the 220-unit clock spans 30 to 250.
  clock->rect.anchoredPosition = {140, -52};
  ui::AddImage(ui::Box(clock, "icon", {-70, 0}, {64, 64}), "EmojisNew/stopwatch")->preserveAspect = true;
  qe::Node* time = ui::Box(clock, "timerText", {30, 0}, {140, 72});
  mgm->timerText = ui::AddLabel(time, "1:50", 52);
  mgm->timerText->outline = {0, 0, 0, 0.35f};
  qe::Button* pause = ui::AddButton(hud, "matchPauseButton", {0, -52}, {84, 84}, "Art/UI/pause", "");
  pause->node()->rect.anchorMin = pause->node()->rect.anchorMax = {0.5f, 1};
  pause->AddListener([gm] { gm->OnPause(); });
  // The zero width becomes the full HUD width once the anchors below stretch it. The row spans 107
  // to 203 units below the top, clear of the clock, which ends at 92.
  qe::Node* bars = ui::Box(hud, "ingameuiParent", {0, -155}, {0, 96});
  bars->rect.anchorMin = {0, 1};
  bars->rect.anchorMax = {1, 1};
  auto* row = bars->AddComponent<qe::HorizontalLayoutGroup>();
  // Four bars of 168 with three gaps of 8 take 696 units.
  row->spacing = 8;
  mgm->ingameuiParent = bars;
}

}  // namespace mp
