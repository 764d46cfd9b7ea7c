/*
 * Builds the node tree of the game panel in code and hands the pieces to its controllers.
 * BuildGamePanel switches the panel off, adds GameMnager and GamePanelUI, then calls one helper
 * after another; these create nodes and store raw pointers to them in the controllers' fields.
 * Button listeners capture the same pointers and call back into GameMnager or PauseMenu. The order
 * of the calls matters twice: fields must be filled before the panel first shows, and later
 * siblings are drawn over earlier ones.
 */
#include "GamePanelBuilder.h"

#include "engine/AnimationClip.h"
#include "engine/AnimationPlayer.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Collider2D.h"
#include "engine/ui/Focusable.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "progress/Global.h"
#include "puzzle/EmojiCaption.h"
#include "puzzle/GameMnager.h"
#include "puzzle/GamePanelUI.h"
#include "puzzle/ItemEmoji.h"
#include "puzzle/PauseMenu.h"
#include "puzzle/Shake.h"
#include "puzzle/TileLook.h"
#include "puzzle/TileShadow.h"
#include "scene/UiFactory.h"
#include "shell/ImageInteractable.h"
#include "shell/SoundManager.h"

namespace {

constexpr float kColumn = 720;  // the board keeps the reference width on wide screens

// Anchors the box to the middle of the parent's top edge, so y is counted from there and a
// negative y goes down. The board's rows keep their distance from the top whatever the window's
// height.
qe::Node* TopBox(qe::Node* parent, const std::string& name, float y, qe::Vec2 size) {
  qe::Node* n = ui::Box(parent, name, {0, y}, size);
  n->rect.anchorMin = n->rect.anchorMax = {0.5f, 1};
  return n;
}

// The templates hang under a switched-off parent, so the originals stay out of sight while
// GameMnager holds pointers to them. BuildGamePanel finds them again by name, so a name changed
// here has to change there too.
qe::Node* BuildTemplates(qe::Node* panel) {
  qe::Node* templates = panel->AddChild("Templates");
  templates->SetActive(false);
  // A tile: the emoji picture, its hit area and its pop animation.
  qe::Node* item = ui::Box(templates, "itemPrefab", {0, 0}, {80, 80});
  item->SetTag("Emoji");
  // Its own plate under the picture: it travels with the tile and shows a
  // locked (hint) tile in gold with a lock badge.
  auto* shadow = item->AddComponent<TileShadow>();  // first: drawn under the plate
  shadow->sprite = "Art/UI/answer_slot_normal";
  auto* look = item->AddComponent<TileLook>();
  look->shadow = shadow;
  // Parts of one node are drawn in the order they are added: shadow, plate, then the RawImage with
  // the emoji. Adding the plate after the picture would cover it.
  look->plate = ui::AddImage(item, "Art/UI/answer_slot_normal");
  // Plate, picture, badge and caption band take no rays themselves; the tile's hit area is the
  // Collider2D added further down.
  look->plate->raycastTarget = false;
  item->AddComponent<qe::RawImage>()->raycastTarget = false;
  qe::Node* badge = ui::Box(item, "lockBadge", {30, 30}, {30, 30});
  ui::AddImage(badge, "Art/UI/lock")->raycastTarget = false;
  badge->SetActive(false);
  look->lockBadge = badge;
  // Its name under it, while "Show emoji names" is on.
  qe::Node* band = item->AddChild("emojiName");
  band->rect.anchorMin = {0, 0};
  // The anchors span the tile's bottom edge from left to right, so sizeDelta.x is added to the
  // tile's width: 80 + 18 gives a band 98 wide, and 26 high because both anchors share one y.
  band->rect.anchorMax = {1, 0};
  band->rect.anchoredPosition = {0, -4};
  band->rect.sizeDelta = {18, 26};
  ui::AddImage(band, "", {0.1f, 0.07f, 0.25f, 0.82f})->raycastTarget = false;
  auto* caption = ui::AddLabel(band, "", 15, qe::Color::White(), "Fonts/Lato-Bold");
  // With wrapping off, a long name stays on one line and shrinks from size 15, down to 8 at the
  // least.
  caption->bestFit = true;
  caption->minSize = 8;
  caption->wrap = false;
  // Starts off; EmojiCaption gets the band and the label to work with.
  band->SetActive(false);
  auto* captionCtl = item->AddComponent<EmojiCaption>();
  captionCtl->band = band;
  captionCtl->label = caption;
  item->AddComponent<qe::Collider2D>();
  item->AddComponent<qe::LayoutElement>();
  auto* anim = item->AddComponent<qe::AnimationPlayer>();
  // The tile swells from 80 to 100 units within 0.12 seconds and is back at its own size at 0.3,
  // so the clip leaves no scale behind.
  anim->AddClip(qe::AnimationClip("ItemAnimation", 0.3f)
                    .Scale("", {{0, {1, 1}}, {0.12f, {1.25f, 1.25f}}, {0.3f, {1, 1}}}));
  item->AddComponent<ItemEmoji>();
  // A slot of the answer row.
  qe::Node* drop = ui::Box(templates, "dropPrefab", {0, 0}, {90, 90});
  drop->SetTag("Drop");
  ui::AddImage(drop, "Art/UI/answer_slot_normal")->raycastTarget = false;
  drop->AddComponent<qe::Collider2D>();
  drop->AddComponent<qe::LayoutElement>();
  // No when test is set here, unlike on the pool holder below, so empty slots are not ruled out as
  // keyboard stops.
  drop->AddComponent<qe::Focusable>();
  // A pool holder: a faint socket the tile (with its own plate) rests in.
  qe::Node* holder = ui::Box(templates, "optionHolderPrefab", {0, 0}, {100, 100});
  ui::AddImage(holder, "Art/UI/answer_slot_normal", {1, 1, 1, 0.35f})->raycastTarget = false;
  // The keyboard stops at a holder while its tile rests in it.
  holder->AddComponent<qe::Focusable>()->when = [](const qe::Node* self) {
    // The count is tested first because child(0) needs a child. The ItemEmoji test then makes sure
    // that the child is a tile.
    return self->childCount() > 0 && self->child(0)->GetComponent<ItemEmoji>() != nullptr;
  };
  return templates;
}

// Fills fields of both controllers: texts and HUD nodes go to GameMnager, the three header panels
// and the pause button to GamePanelUI.
void BuildHeader(GameMnager* gm, GamePanelUI* ui, qe::Node* panel) {
  qe::Node* header = panel->AddChild("HudLeft");
  // Both anchors and the pivot lie on the top edge, so the strip takes the panel's full width and
  // hangs 110 units down from it.
  header->rect.anchorMin = {0, 1};
  header->rect.anchorMax = {1, 1};
  header->rect.pivot = {0.5f, 1};
  header->rect.sizeDelta = {0, 110};
  ui::AddImage(header, "", {0.08f, 0.06f, 0.2f, 0.35f})->raycastTarget = false;
  qe::Node* levelPanel = header->AddChild("levelHeadPanel");
  levelPanel->rect.anchorMin = levelPanel->rect.anchorMax = {0, 0.5f};
  levelPanel->rect.pivot = {0, 0.5f};
  levelPanel->rect.anchoredPosition = {24, 0};
  levelPanel->rect.sizeDelta = {230, 80};
  gm->levelText = ui::AddLabel(levelPanel, "Level 1", 44);
  gm->levelText->alignment = qe::Text::Align::MiddleLeft;
  gm->levelText->outline = {0, 0, 0, 0.3f};
  qe::Node* coinPanel = header->AddChild("coinHeadPanel");
  coinPanel->rect.anchorMin = coinPanel->rect.anchorMax = {1, 0.5f};
  // With the pivot on the right edge, the panel's right side stays 20 units inside the header;
  // levelHeadPanel mirrors this on the left with 24.
  coinPanel->rect.pivot = {1, 0.5f};
  coinPanel->rect.anchoredPosition = {-20, 0};
  coinPanel->rect.sizeDelta = {230, 72};
  // The coin header of the whole game shows the balance over this spot; the
  // panel keeps the room for it and a text the controller keeps in step.
  qe::Node* coins = ui::Box(coinPanel, "coinText", {6, 0}, {120, 60});
  gm->coinText = ui::AddLabel(coins, "20", 38);
  coins->SetActive(false);
  qe::Node* pausePanel = header->AddChild("headPausePanel");
  // Room for both buttons: 84 + 10 + 80 = 174 of the 200 units.
  pausePanel->rect.sizeDelta = {200, 90};
  pausePanel->AddComponent<qe::HorizontalLayoutGroup>()->spacing = 10;
  qe::Button* pause = ui::AddButton(pausePanel, "pauseButton", {0, 0}, {84, 84}, "Art/UI/pause", "");
  // The listener keeps a raw pointer. That holds because the button lives below the very panel
  // that carries the GameMnager.
  pause->AddListener([gm] { gm->OnPause(); });
  // Beside pause: takes the player's own tiles out of the row.
  qe::Button* reset =
      ui::AddButton(pausePanel, "resetButton", {0, 0}, {80, 80}, "EmojisNew/counterclockwise_arrows_button", "");
  reset->AddListener([gm] { gm->OnReset(); });
  ui->headPausePanel = pausePanel;
  ui->levelHeadPanel = levelPanel;
  ui->coinHeadPanel = coinPanel;
  ui->pauseBtn = pause->node();
  gm->HudLeft = header;
  gm->HudLeft1 = ui::Box(panel, "HudLeft1", {0, 0}, {10, 10});
  gm->HudLeft1->SetActive(false);
}

// Stacks the board from the top down. Measured about their centres, the question covers 158 to 258
// units below the top, the answer row 285 to 435 and the pool 455 to 925. A taller box eats into
// the gap to its neighbour, which is 20 units between row and pool.
void BuildBoard(GameMnager* gm, qe::Node* column) {
  gm->textRect = TopBox(column, "textRect", -208, {660, 100});
  gm->quetionsText = ui::AddLabel(gm->textRect, "", 54);
  gm->quetionsText->bestFit = true;
  gm->quetionsText->outline = {0.05f, 0.02f, 0.2f, 0.45f};
  gm->lineRect = TopBox(column, "lineRect", -206, {560, 6});
  // The visible rule sits 58 below lineRect, at 206 + 58 = 264, just under the question box that
  // ends at 258.
  ui::AddImage(ui::Box(gm->lineRect, "line", {0, -58}, {560, 5}), "", {1, 1, 1, 0.8f});

  gm->answerRect = TopBox(column, "answerRect", -360, {700, 150});
  // The row starts with the same picture that WireSprites stores as answerNormalSprite; change
  // both together, or the first look differs from the stored normal one.
  gm->answerBg = ui::AddImage(gm->answerRect, "Art/UI/answer_row_normal");
  gm->answerBg->raycastTarget = false;
  gm->answerBg->type = qe::Image::Type::Sliced;
  gm->answerBg->border = 40;
  // Slots get a node of their own inside answerRect. The shake is added to this inner node, apart
  // from the one that carries the background.
  gm->answerContainer = ui::Box(gm->answerRect, "answerContainer", {0, 0}, {700, 120});
  gm->answerContainer->AddComponent<qe::HorizontalLayoutGroup>()->spacing = 10;
  gm->answerShake = gm->answerContainer->AddComponent<Shake>();
  // A wrong row swings 16 units each way, fading over the shake's two seconds.
  gm->answerShake->shakeAmount = 16;
  gm->answerShake->wobble = true;

  gm->optionsRect = TopBox(column, "optionsRect", -690, {700, 470});
  auto* poolBg = ui::AddImage(gm->optionsRect, "Art/UI/panel", {1, 1, 1, 0.35f});
  poolBg->raycastTarget = false;
  // Sliced: the card keeps its round corners and thin rim at any height the
  // pool's rows give it (BoardLayout::SizePool).
  poolBg->type = qe::Image::Type::Sliced;
  poolBg->border = 64;
  gm->optionsContainer = ui::Box(gm->optionsRect, "optionsContainer", {0, 0}, {680, 450});
  auto* grid = gm->optionsContainer->AddComponent<qe::GridLayoutGroup>();
  // Six columns fill the width: 6 * 104 + 5 * 8 = 664 of 680, while a seventh would need 776. Four
  // rows take 4 * 104 + 3 * 8 = 440 of 450.
  grid->columns = 6;
  grid->cellSize = {104, 104};
  grid->spacing = {8, 8};
}

constexpr float kHintWidth = 140;
constexpr float kSpinRoom = 112;  // half the spin button's dock

// Makes one button of the hint row, with a picture on the left and a short text on the right. From
// the button's centre the icon covers -60 to -4 and the text box -10 to 66, both inside the half
// width of 70. The listener is left to the caller, and the label is plain text: nothing here ties
// it to what a hint costs.
qe::Button* HintButton(qe::Node* row, const std::string& name, const std::string& sprite,
                       const std::string& icon, const std::string& label) {
  qe::Button* b = ui::AddButton(row, name, {0, 0}, {kHintWidth, 110}, sprite, "");
  b->node()->AddComponent<ImageInteractable>();
  // The width is repeated as a preferred one because the row's layout group places the button.
  b->node()->AddComponent<qe::LayoutElement>()->preferredWidth = kHintWidth;
  qe::Node* pic = ui::Box(b->node(), "icon", {-32, 8}, {56, 56});
  ui::AddImage(pic, "EmojisNew/" + icon)->preserveAspect = true;
  qe::Node* text = ui::Box(b->node(), "price", {28, 8}, {76, 60});
  auto* t = ui::AddLabel(text, label, 38);
  t->outline = {0, 0, 0, 0.3f};
  t->bestFit = true;
  return b;
}

void BuildHintRow(GameMnager* gm, qe::Node* panel) {
  // Above the banner strip along the bottom.
  gm->buttonsRect = ui::Box(panel, "buttonsRect", {0, 150}, {700, 140});
  // Anchored to the bottom edge, so the 150 above is a distance up from there and the row stays
  // low on tall windows.
  gm->buttonsRect->rect.anchorMin = gm->buttonsRect->rect.anchorMax = {0.5f, 0};
  // The buttons sit left of centre: the spin button has its place at the row's right end.
  qe::Node* row = ui::Box(gm->buttonsRect, "mButtonPanelRef", {-kSpinRoom, 0}, {700, 130});
  // The shift of 112 centres the buttons in what the spin button leaves: 700 - 224 = 476 units,
  // from -350 to 126, whose middle is -112. Three buttons need 3 * 140 + 2 * 14 = 448 and fit; a
  // fourth would bring it to 602.
  row->AddComponent<qe::HorizontalLayoutGroup>()->spacing = 14;
  gm->mButtonPanelRef = row;
  gm->hint1Button = HintButton(row, "hint1Button", "Art/UI/button_orange", "light_bulb", "10");
  gm->hint1AdButton = HintButton(row, "hint1AdButton", "Art/UI/button_purple", "clapper_board", "Free");
  // Starts off, which keeps the row at three buttons.
  gm->hint1AdButton->node()->SetActive(false);
  gm->hintSolveButton = HintButton(row, "hintSolveButton", "Art/UI/button_green", "magic_wand", "99");
  gm->askButton = HintButton(row, "askButton", "Art/UI/button_blue", "speech_balloon", "Ask");
  // Relies on the LayoutElement that HintButton adds; without it GetComponent would have nothing
  // to return here.
  for (qe::Button* b : {gm->hint1Button, gm->hint1AdButton, gm->hintSolveButton, gm->askButton})
    b->node()->GetComponent<qe::LayoutElement>()->preferredHeight = 110;
  gm->hint1Button->node()->rect.scale = {1.2f, 1.2f};  // its resting scale
  gm->hint1Button->AddListener([gm] { gm->OnUseHint1(); });
  gm->hintSolveButton->AddListener([gm] { gm->OnUseHintSolve(); });
  gm->askButton->AddListener([gm] { gm->ShowNotice("Asking friends for help\narrives with sharing soon!"); });
}

// Makes the mark for a tap. It starts with alpha 0 and the clip ends at alpha 0, so it is
// invisible before and after playing without being switched off. In between it grows from 36 to
// 126 units, 0.4 and 1.4 times its 90.
void BuildClickMarker(GameMnager* gm, qe::Node* layer) {
  qe::Node* marker = ui::Box(layer, "clickAnim", {0, 0}, {90, 90});
  ui::AddImage(marker, "Art/UI/answer_slot_normal", {1, 1, 1, 0})->raycastTarget = false;
  auto* anim = marker->AddComponent<qe::AnimationPlayer>();
  anim->AddClip(qe::AnimationClip("click", 0.35f)
                    .Scale("", {{0, {0.4f, 0.4f}}, {0.35f, {1.4f, 1.4f}}})
                    .Tint("", {{0, {1, 1, 1, 0.7f}}, {0.35f, {1, 1, 1, 0}}}));
  gm->clickAnim = anim;
}

// Builds the pause panel with the help card inside it and returns it switched off. Resume goes to
// GameMnager; sound, help and menu go to PauseMenu on the panel itself. FocusPause also reads this
// panel: it resumes a level only while the panel is active.
qe::Node* BuildPauseMenu(GameMnager* gm, qe::Node* panel) {
  qe::Node* pause = ui::Panel(panel, "pausePanel");
  // This dimmer keeps its raycastTarget, unlike the board's decorations, so taps beside the card
  // meet it before the board below.
  ui::AddImage(pause, "", {0.02f, 0.01f, 0.08f, 0.6f});
  auto* menu = pause->AddComponent<PauseMenu>();
  qe::Node* bg = ui::Box(pause, "bgPanel", {0, 40}, {620, 560});
  auto* bgImg = ui::AddImage(bg, "Art/UI/panel");
  bgImg->type = qe::Image::Type::Sliced;
  bgImg->border = 64;
  ui::AddLabel(ui::Box(bg, "title", {0, 200}, {500, 90}), "Paused", 64, qe::Color::Hex(0x4B3F9E));
  qe::Button* resume = ui::AddButton(bg, "resumeButton", {0, 70}, {380, 110}, "Art/UI/button_green", "RESUME", 46);
  resume->AddListener([gm] { gm->OnResume(); });
  qe::Node* row = ui::Box(bg, "buttonPanel", {0, -110}, {540, 150});
  // Three buttons of 160 with two gaps of 20 take 520 of the row's 540 units.
  row->AddComponent<qe::HorizontalLayoutGroup>()->spacing = 20;
  // Sound switch: the toggle's picture shows on or off.
  qe::Node* soundNode = ui::Box(row, "soundToggle", {0, 0}, {160, 130});
  ui::AddImage(soundNode, "Art/UI/button_blue");
  auto* toggle = soundNode->AddComponent<qe::Toggle>();
  toggle->graphic = ui::Box(soundNode, "on", {0, 22}, {60, 60});
  ui::AddImage(toggle->graphic, "EmojisNew/speaker_high_volume")->preserveAspect = true;
  // Both pictures share one spot, since just one of them shows at a time.
  toggle->offGraphic = ui::Box(soundNode, "off", {0, 22}, {60, 60});
  ui::AddImage(toggle->offGraphic, "EmojisNew/muted_speaker")->preserveAspect = true;
  // Labels sit on the face, above the picture's lip (its bottom sixth).
  qe::Node* soundText = ui::Box(soundNode, "soundTextObject", {0, -24}, {132, 36});
  // Worked out: the button reaches 65 below its centre and a sixth of 130 is about 22, so the lip
  // begins near -43. The text box ends at -24 - 18 = -42, just above it.
  menu->soundTextObject = ui::AddLabel(soundText, "Sound On", 28);
  menu->soundTextObject->bestFit = true;
  toggle->onValueChanged.push_back([menu](bool on) { menu->OnSoundToggle(on); });
  menu->soundToggle = toggle;
  qe::Button* how = ui::AddButton(row, "howToPlayButton", {0, 0}, {160, 130}, "Art/UI/button_orange", "");
  ui::AddImage(ui::Box(how->node(), "icon", {0, 22}, {60, 60}), "EmojisNew/red_question_mark")->preserveAspect = true;
  ui::AddLabel(ui::Box(how->node(), "label", {0, -24}, {132, 36}), "How to play", 26)->bestFit = true;
  qe::Button* home = ui::AddButton(row, "menuButton", {0, 0}, {160, 130}, "Art/UI/button_red", "");
  ui::AddImage(ui::Box(home->node(), "icon", {0, 22}, {60, 60}), "EmojisNew/house")->preserveAspect = true;
  ui::AddLabel(ui::Box(home->node(), "label", {0, -24}, {132, 36}), "Menu", 26);
  for (qe::Node* n : {soundNode, how->node(), home->node()})
    n->AddComponent<qe::LayoutElement>()->preferredWidth = 160;
  how->AddListener([menu] { menu->OnHowtoPlay(); });
  home->AddListener([menu] { menu->OnMenu(); });
  menu->bgPanel = bg;
  menu->buttonPanel = row;
  // How to play.
  qe::Node* help = ui::Panel(pause, "howtoplay");
  // Added after the pause card, so it covers it. As a child of the pause panel it can show only
  // while that panel does.
  ui::AddImage(help, "", {0.02f, 0.01f, 0.08f, 0.7f});
  qe::Node* card = ui::Box(help, "card", {0, 40}, {620, 640});
  auto* cardImg = ui::AddImage(card, "Art/UI/panel");
  cardImg->type = qe::Image::Type::Sliced;
  cardImg->border = 64;
  ui::AddLabel(ui::Box(card, "title", {0, 240}, {520, 80}), "How to play", 56, qe::Color::Hex(0x4B3F9E));
  auto* body = ui::AddLabel(ui::Box(card, "text", {0, 20}, {540, 340}),
                            "Spell the phrase with emoji, word by word.\n\n"
                            "Tap a tile to put it in the next free slot, or drag it where it belongs. "
                            "Tap a placed tile to send it back.\n\n"
                            "Stuck? A hint places one emoji; the solve fills the whole row.",
                            32, qe::Color::Hex(0x3A3355), "Fonts/Lato-Regular");
  // Lets the text shrink to fit its 540 by 340 box, so a longer wording gets smaller instead of
  // running into the button.
  body->bestFit = true;
  qe::Button* close = ui::AddButton(card, "closeButton", {0, -240}, {300, 100}, "Art/UI/button_green", "GOT IT", 40);
  close->AddListener([menu] { menu->CloseHowtoPlay(); });
  help->SetActive(false);
  menu->howtoplay = help;
  // Switched off last, with PauseMenu's fields already filled.
  pause->SetActive(false);
  return pause;
}

void LoadClips(GameMnager* gm, const qe::Resources& r) {
  gm->emojiPickClip = SoundManager::Clip(r, "emojiPick");
  gm->emojiUnpick = SoundManager::Clip(r, "emojiUnpick");
  gm->hint1Clip = SoundManager::Clip(r, "hint1");
  gm->hintSolveClip = SoundManager::Clip(r, "hintSolve");
  gm->wrongAnswer = SoundManager::Clip(r, "wrongAnswer");
  gm->rightAnswer = SoundManager::Clip(r, "rightAnswer");
  gm->questionAppear = SoundManager::Clip(r, "questionAppear");
  // The clip names count from 1 but the list from 0: resultClip[0] is result1 and resultClip[3] is
  // result4.
  gm->resultClip = {SoundManager::Clip(r, "result1"), SoundManager::Clip(r, "result2"),
                    SoundManager::Clip(r, "result3"), SoundManager::Clip(r, "result4")};
}

void WireSprites(GameMnager* gm) {
  // Fills indexes 0 to 13 with game0 to game13, so gameBg needs room for at least 14 entries.
  for (int i = 0; i < 14; ++i) gm->gameBg[i] = "Art/Backgrounds/game" + std::to_string(i);
  gm->gameBgSprite = "Art/Backgrounds/menu";
  gm->stageMenuBg = "Art/Backgrounds/stagemenu";
  gm->multiplayerBg = "Art/Backgrounds/multiplayer";
  gm->multiplayerGameBG = "Art/Backgrounds/multiplayergame";
  gm->answerNormalSprite = "Art/UI/answer_row_normal";
  gm->answerFailSprite = "Art/UI/answer_row_fail";
  gm->answerSuccessSprite = "Art/UI/answer_row_success";
}

}  // namespace

// Sibling order decides what covers what: the board comes first, then hint row and header, the
// canvasTrans layer above them, the notice over that and the pause panel on top. A new part
// belongs at the place in this order where it should be drawn.
GameMnager* BuildGamePanel(qe::Scene& scene, qe::Node* canvas, const qe::Resources& resources) {
  qe::Node* panel = ui::Panel(canvas, "GamePanel");
  panel->SetActive(false);
  // Controllers wake when the panel first shows, after their widgets are wired.
  auto* gm = panel->AddComponent<GameMnager>();
  auto* panelUi = panel->AddComponent<GamePanelUI>();
  // The picture sits on the panel node itself, so it lies behind the children.
  gm->gameBgImage = ui::AddImage(panel, "Art/Backgrounds/game0");
  gm->gameBgImage->raycastTarget = false;
  qe::Node* templates = BuildTemplates(panel);
  // Needs BuildTemplates to have run; the three names must match the ones given there.
  gm->itemPrefab = templates->Find("itemPrefab");
  gm->dropPrefab = templates->Find("dropPrefab");
  gm->optionHolderPrefab = templates->Find("optionHolderPrefab");
  qe::Node* column = panel->AddChild("board");
  column->rect.anchorMin = {0.5f, 0};
  column->rect.anchorMax = {0.5f, 1};
  // The anchors meet at the middle in x and span the height in y, so the column is 720 wide and as
  // tall as the panel. A panel 1400 wide leaves 340 free on either side.
  column->rect.sizeDelta = {kColumn, 0};
  BuildBoard(gm, column);
  BuildHintRow(gm, panel);
  BuildHeader(gm, panelUi, panel);
  gm->SpinButton = ui::Box(panel, "SpinButton", {0, 0}, {1, 1});  // the wheel arrives with its issue
  qe::Node* layer = ui::Panel(panel, "canvasTrans");
  gm->canvasTrans = layer;
  BuildClickMarker(gm, layer);
  // noticeText holds the whole box, not the label inside it, so switching it on or off takes the
  // plate along.
  gm->noticeText = ui::Box(panel, "notice", {0, 0}, {600, 160});
  ui::AddImage(gm->noticeText, "Art/UI/panel");
  auto* noticeLabel = ui::AddLabel(ui::Box(gm->noticeText, "text", {0, 0}, {540, 130}), "", 34,
                                   qe::Color::Hex(0x3A3355), "Fonts/Lato-Bold");
  noticeLabel->bestFit = true;
  gm->noticeText->SetActive(false);
  // Built after the notice, so the pause panel covers a notice that is still showing.
  gm->pausePanel = BuildPauseMenu(gm, panel);
  panelUi->baseCanvas = canvas;
  WireSprites(gm);
  LoadClips(gm, resources);
  (void)scene;
  return gm;
}
