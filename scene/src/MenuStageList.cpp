/*
 * Builds a panel with a title bar and a scrolling column of stage tiles, one for each id from 0 to
 * Global::MAX_STAGES - 1. A tile is made from back to front: a yellow backing, a coloured card,
 * then the picture, the texts and three buttons, and the pieces its StageItem works on are stored
 * in that component. Taps on a tile's buttons go to its StageItem, and a locked one can raise a
 * toast as well. The panel is off while it is built, so the tiles are fully wired before it can
 * show.
 */
#include "MenuStageList.h"

#include "MenuWidgets.h"
#include "engine/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "progress/Global.h"
#include "scene/UiFactory.h"
#include "screens/FestivePopup.h"
#include "screens/StageItem.h"
#include "shell/PopupText.h"
#include "screens/StageMenu.h"
#include "shell/SoundManager.h"

namespace {

constexpr float kTileW = 660, kTileH = 176, kTileGap = 20, kListTop = 14;

// The three buttons of a tile are built on this same spot, so no more than one of them should be
// active at a time. AddButtons hands their nodes to the StageItem for that.
qe::Button* TileButton(qe::Node* tile, const std::string& name, const std::string& sprite,
                       const std::string& label) {
  qe::Button* b = ui::AddButton(tile, name, {236, 0}, {156, 100}, sprite, label, 36);
  auto* img = b->node()->GetComponent<qe::Image>();
  img->type = qe::Image::Type::Sliced;
  img->border = 44;
  return b;
}

void AddPicture(StageItem* item, qe::Node* tile, int stageId) {
  qe::Node* back = ui::Box(tile, "iConBg", {-244, 0}, {140, 140});
  item->iConBg = ui::AddImage(back, "Art/UI/answer_slot_normal");
  item->iConBg->type = qe::Image::Type::Sliced;
  item->iConBg->border = 30;
  ui::AddImage(ui::Box(back, "stageIcon", {0, 0}, {126, 126}), "Art/Stages/stage" + std::to_string(stageId))
      ->preserveAspect = true;
}

void AddTexts(StageItem* item, qe::Node* tile) {
  // One size for every stage's title: 32 is the largest at which the longest
  // ("HOLLYWOOD MOVIES") fits the room left of the button, so fitting never
  // shrinks one title below the others.
  qe::Node* name = ui::Box(tile, "nameText", {-11, 26}, {320, 92});
  // The box spans x from -171 to 149, between the picture, which ends at -174, and the buttons,
  // which start at 158.
  item->nameText = ui::AddLabel(name, "", 32);
  item->nameText->alignment = qe::Text::Align::MiddleLeft;
  item->nameText->bestFit = true;
  item->nameText->lineSpacing = 1.0f;
  // Without wrapping, a title that is too long shrinks through bestFit and stays on one line.
  item->nameText->wrap = false;
  item->nameText->outline = {0, 0, 0, 0.35f};
  qe::Node* pill = ui::Box(tile, "levelPill", {-56, -50}, {230, 46});
  auto* pillImg = ui::AddImage(pill, "Art/UI/answer_slot_normal", {1, 1, 1, 0.92f});
  pillImg->type = qe::Image::Type::Sliced;
  pillImg->border = 30;
  // Two borders of 30 would be taller than the 46-unit pill; scaled by 0.7 they come to 42 and
  // fit.
  pillImg->borderScale = 0.7f;
  qe::Node* level = ui::Box(pill, "levelText", {0, 0}, {214, 40});
  item->levelText = ui::AddLabel(level, "", 26, qe::Color::Black(), "Fonts/Lato-Bold");
  item->levelText->bestFit = true;
}

void AddButtons(StageItem* item, qe::Node* tile) {
  qe::Button* play = TileButton(tile, "playButton", "Art/UI/button_green", "PLAY");
  play->AddListener([item] { item->PlayClicked(); });
  qe::Button* replay = TileButton(tile, "replayButton", "Art/UI/button_orange", "REPLAY");
  // REPLAY is longer than PLAY, so it gets a smaller size than TileButton's 36 in the same
  // 156-unit width.
  replay->node()->GetComponentInChildren<qe::Text>()->fontSize = 30;
  replay->AddListener([item] { item->RePlayClicked(); });
  qe::Button* locked = TileButton(tile, "lockedButton", "Art/UI/button_grey", "");
  ui::AddImage(ui::Box(locked->node(), "lock", {0, 4}, {70, 70}), "Art/UI/lock")->preserveAspect = true;
  locked->AddListener([item] {
    // Called first, so the check below sees the festive popup as this call leaves it.
    item->unLockClicked();
    // Whatever the festive offer did not answer, a toast does: which stage opens this one.
    FestivePopup* festive = FestivePopup::instance;
    if (festive && festive->popup && festive->popup->activeInHierarchy()) return;
    // Ids count from 0, so a tile's own id is the one-based number of the stage before it: the
    // fourth tile has id 3 and asks for Stage 3.
    if (PopupText::instance)
      PopupText::instance->SetPopup("Finish Stage " + std::to_string(item->stageId) + " to unlock", 2);
  });
  item->playButton = play->node();
  item->replayButton = replay->node();
  item->lockedButton = locked->node();
}

void BuildTile(qe::Node* content, int stageId) {
  // The centre of the tile, measured down from the content's top edge. Tiles repeat every 176 + 20
  // = 196 units, so tile 0 sits at -102 and tile 1 at -298.
  const float y = -(kListTop + stageId * (kTileH + kTileGap)) - kTileH / 2;
  qe::Node* tile = ui::Box(content, StageItem::TileName(stageId), {0, y}, {kTileW, kTileH});
  tile->rect.anchorMin = tile->rect.anchorMax = {0.5f, 1};
  auto* item = tile->AddComponent<StageItem>();
  item->stageId = stageId;
  // 22 units larger than the card both ways and added before it, so it shows as a rim of 11 units
  // around it.
  item->bg = ui::Box(tile, "bg", {0, 0}, {kTileW + 22, kTileH + 22});
  menu::Card(item->bg, qe::Color::Hex(0xFFD84D), 0.6f);
  menu::Card(ui::Box(tile, "card", {0, 0}, {kTileW, kTileH}), menu::StageColor(stageId), 0.6f);
  AddPicture(item, tile, stageId);
  AddTexts(item, tile);
  AddButtons(item, tile);
}

qe::ScrollRect* BuildList(qe::Node* panel) {
  qe::Node* view = panel->AddChild("scroolView");
  view->rect.anchorMin = {0.5f, 0};
  view->rect.anchorMax = {0.5f, 1};
  // The view is 200 shorter than the panel and moved down 70, which with a centred pivot leaves
  // 170 above it and 30 below. The title bar's lower edge is at 95 + 75 = 170, so the list starts
  // right under it.
  view->rect.sizeDelta = {720, -200};
  view->rect.anchoredPosition = {0, -70};
  ui::AddImage(view, "", {1, 1, 1, 0.01f})->hitTestOnly = true;  // catches drags between the rows
  auto* scroll = view->AddComponent<qe::ScrollRect>();
  qe::Node* content = view->AddChild("content");
  content->rect.anchorMin = content->rect.anchorMax = {0.5f, 1};
  content->rect.pivot = {0.5f, 1};
  // One pitch per tile plus a margin at both ends: 14 stages need 28 + 14 * 196 = 2772.
  content->rect.sizeDelta = {720, kListTop * 2 + Global::MAX_STAGES * (kTileH + kTileGap)};
  for (int i = 0; i < Global::MAX_STAGES; ++i) BuildTile(content, i);
  scroll->content = content;
  return scroll;
}

void BuildTitleBar(StageMenu* menu, qe::Node* panel) {
  qe::Node* bar = ui::Box(panel, "titleBar", {0, -95}, {720, 150});
  bar->rect.anchorMin = bar->rect.anchorMax = {0.5f, 1};
  qe::Text* title = ui::AddLabel(ui::Box(bar, "title", {0, 0}, {460, 100}), "Choose a Stage", 58);
  title->outline = {0.1f, 0.05f, 0.3f, 0.45f};
  qe::Button* close = menu::CloseButton(bar, "closeButton", {-290, 0});
  close->AddListener([menu] {
    if (SoundManager::instance) SoundManager::instance->PlayButtonSound();
    menu->CloseStagePopup();
  });
}

}  // namespace

qe::Node* BuildStageList(qe::Node* canvas) {
  qe::Node* panel = ui::Panel(canvas, "StageMenu");
  panel->SetActive(false);
  ui::AddImage(panel, "Art/Backgrounds/stagemenu");
  auto* menu = panel->AddComponent<StageMenu>();
  BuildTitleBar(menu, panel);
  menu->scroolView = BuildList(panel);
  return panel;
}
