// The first-stage tutorial over the game panel (the demonstration panel and the
// free-help pointer box) and the settings panel.
#include <string>

#include "MenuWidgets.h"
#include "ScreenBuilders.h"
#include "engine/AnimationClip.h"
#include "engine/AnimationPlayer.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "puzzle/GameMnager.h"
#include "puzzle/Tutorial.h"
#include "puzzle/TutorialBox.h"
#include "puzzle/TutorialChecks.h"
#include "scene/UiFactory.h"
#include "puzzle/EmojiNamesSwitch.h"
#include "shell/ProgressTransfer.h"
#include "shell/SettingsPanel.h"
#include "shell/SoundManager.h"

namespace {

const qe::Color kInk = qe::Color::Hex(0x3A3355);
const qe::Color kTitle = qe::Color::Hex(0x4B3F9E);
const qe::Color kBackdrop{0.02f, 0.01f, 0.08f, 0.72f};

std::string Emoji(const std::string& name) { return "EmojisNew/" + name; }

// Sliced drawing with a border of 64 keeps the corners unstretched, so one sprite serves the tall
// inside panel, the settings card and the small pointer bubble.
qe::Image* Card(qe::Node* n) {
  auto* img = ui::AddImage(n, "Art/UI/panel");
  img->type = qe::Image::Type::Sliced;
  img->border = 64;
  return img;
}

// Both anchors go to the middle of the parent's top edge, so y counts from that edge and is
// negative going down, whatever height the parent gets.
qe::Node* TopBox(qe::Node* parent, const std::string& name, float y, qe::Vec2 size) {
  qe::Node* n = ui::Box(parent, name, {0, y}, size);
  n->rect.anchorMin = n->rect.anchorMax = {0.5f, 1};
  return n;
}

// Takes the plain button from ui::AddButton and makes its background sliced. The lookup relies on
// AddButton putting the Image on the button's own node and not on a child.
qe::Button* PillButton(qe::Node* parent, const std::string& name, qe::Vec2 pos, qe::Vec2 size,
                       const std::string& sprite, const std::string& label, int labelSize) {
  qe::Button* b = ui::AddButton(parent, name, pos, size, sprite, label, labelSize);
  auto* img = b->node()->GetComponent<qe::Image>();
  img->type = qe::Image::Type::Sliced;
  img->border = 48;
  img->borderScale = 0.8f;
  return b;
}

// The hand presses in and springs back over six frames.
std::vector<HandFrame> ClickFrames(const std::string& sprite) {
  return {{sprite, 1}, {sprite, 0.94f}, {sprite, 0.86f}, {sprite, 0.82f}, {sprite, 0.9f}, {sprite, 1}};
}

// The name serves twice, for the node and for the sprite, so a tile that needs another node name
// has to be renamed after this returns, as BuildPool does.
qe::Node* EmojiTile(qe::Node* parent, const std::string& name, qe::Vec2 pos) {
  qe::Node* tile = ui::Box(parent, name, pos, {84, 84});
  ui::AddImage(tile, Emoji(name))->raycastTarget = false;
  return tile;
}

// ---- the demonstration panel ------------------------------------------------------

// The header band sits 44 units under the top; 2.5 times that clears the game's
// level header.
void BuildHeaderBand(Tutorial* t, qe::Node* panel) {
  qe::Node* band = panel->AddChild("mLevelHeaderHUD");
  // Anchors across the full width with a zero width delta make the band as wide as the panel. The
  // pivot on its top edge makes -44 the distance to its top, not its middle.
  band->rect.anchorMin = {0, 1};
  band->rect.anchorMax = {1, 1};
  band->rect.pivot = {0.5f, 1};
  band->rect.anchoredPosition = {0, -44};
  band->rect.sizeDelta = {0, 66};
  t->mLevelHeaderHUD = band;
}

qe::Node* BuildInsidePanel(Tutorial* t, qe::Node* base) {
  qe::Node* inside = ui::Panel(base, "mInsidePanel");
  // A card of the portrait width, centred on any window.
  inside->rect.anchorMin = {0.5f, 0};
  inside->rect.anchorMax = {0.5f, 1};
  // The card grows with the window: its height is the base's less 64, which leaves 32 above and
  // below, and the shift of 8 upwards turns that into 24 and 40.
  inside->rect.sizeDelta = {680, -64};
  inside->rect.anchoredPosition = {0, 8};  // top 24 under the base, bottom 40 over the screen's
  Card(inside);
  t->mInsidePanel = inside;
  ui::AddLabel(TopBox(inside, "title", -75, {560, 80}), "How to play", 56, kTitle);
  return inside;
}

void BuildQuestion(Tutorial* t, qe::Node* inside) {
  qe::Node* line = TopBox(inside, "questionLine", -180, {600, 110});
  auto* q = ui::AddLabel(ui::Box(line, "question", {0, 10}, {600, 80}), "HOT DOG", 60, kInk);
  q->bestFit = true;
  ui::AddImage(ui::Box(line, "line", {0, -44}, {420, 5}), "", {0.29f, 0.25f, 0.62f, 0.6f});
  t->questionLine = line;
}

void BuildRow(Tutorial* t, qe::Node* inside) {
  qe::Node* row = TopBox(inside, "AnswerImage", -328, {320, 140});
  t->AnswerImage = ui::AddImage(row, "Art/UI/answer_row_normal");
  t->AnswerImage->type = qe::Image::Type::Sliced;
  t->AnswerImage->border = 40;
  t->NormalSprite = "Art/UI/answer_row_normal";
  t->GreenSprite = "Art/UI/answer_row_success";
  for (int i = 0; i < 2; ++i) {
    // Centres 116 apart and slots 104 wide leave a gap of 12, and the pair takes 220 of the row's
    // 320. Slot 0 is the left one.
    qe::Node* slot = ui::Box(row, "answerTarget" + std::to_string(i), {i == 0 ? -58.f : 58.f, 0}, {104, 104});
    ui::AddImage(slot, "Art/UI/answer_slot_normal");
    t->answerTargets[i] = slot;
  }
}

// A pool of ten tiles; "fire" and "dog_face" are the demonstration tiles that move.
void BuildPool(Tutorial* t, qe::Node* inside) {
  // High enough that the text placed under it clears the button below.
  qe::Node* pool = TopBox(inside, "optionalPanel", -540, {600, 236});
  ui::AddImage(pool, "Art/UI/panel", {1, 1, 1, 0.5f})->raycastTarget = false;
  const char* names[] = {"pizza", "fire", "cat_face", "sun", "banana",
                         "ice", "star", "dog_face", "red_heart", "house"};
  // Two rows of five, 112 apart both ways. For i = 7 the column is 7 % 5 = 2, so x = -224 + 224 =
  // 0, and the lower row gives y = -56.
  for (int i = 0; i < 10; ++i) {
    qe::Vec2 pos{-224.f + 112.f * (i % 5), i < 5 ? 56.f : -56.f};
    ui::AddImage(ui::Box(pool, "holder" + std::to_string(i), pos, {100, 100}), "Art/UI/answer_slot_normal",
                 {1, 1, 1, 0.85f});
    // Places 1 and 7 get a holder but no tile; the moving tiles are laid over them below, so an
    // empty holder stays behind when one leaves.
    bool moves = i == 1 || i == 7;
    if (!moves) EmojiTile(pool, names[i], pos);
  }
  // These repeat what the grid formula gives for places 1 and 7. A change to the spacing, or to
  // where either name stands in the list, has to be made here and in the moves test too.
  const qe::Vec2 demo[] = {{-112, 56}, {0, -56}};
  for (int i = 0; i < 2; ++i) {
    // The order follows the phrase: fire for HOT goes into answers[0], dog_face for DOG into
    // answers[1]. Both are added after the holders, as later siblings.
    qe::Node* tile = EmojiTile(pool, i == 0 ? "fire" : "dog_face", demo[i]);
    tile->SetName("answer" + std::to_string(i));
    auto* anim = tile->AddComponent<qe::AnimationPlayer>();
    anim->AddClip(qe::AnimationClip("ItemAnimation", 0.3f)
                      .Scale("", {{0, {1, 1}}, {0.12f, {1.25f, 1.25f}}, {0.3f, {1, 1}}}));
    t->answers[i] = tile;
  }
  t->optionalPanel = pool;
  // The hand points up at a tile, its fingertip on the node's top edge.
  qe::Node* hand = ui::Box(pool, "handRect", {0, -160}, {96, 96});
  hand->rect.pivot = {0.42f, 1};
  ui::AddImage(hand, Emoji("backhand_index_pointing_up"))->raycastTarget = false;
  t->handRect = hand;
  t->handClick = ClickFrames(Emoji("backhand_index_pointing_up"));
}

void BuildBottom(Tutorial* t, qe::Node* inside) {
  // Placed under the pool when the panel wakes.
  qe::Node* bottom = TopBox(inside, "bottomText", 0, {600, 110});
  auto* text = ui::AddLabel(bottom, "Drag the emojis into the answer row\nto spell the phrase, word by word!", 32,
                            kInk, "Fonts/Lato-Bold");
  text->bestFit = true;
  t->bottomText = bottom;
}

// The panel is made inactive before its Tutorial is added and stays so while the helpers fill that
// component's fields. BuildInsidePanel has to run before the four helpers after it, which hang
// their nodes from the card it returns.
qe::Node* BuildPanel(qe::Node* gamePanel) {
  qe::Node* panel = ui::Panel(gamePanel, "tutorialObject");
  panel->SetActive(false);
  ui::AddImage(panel, "", kBackdrop);
  auto* t = panel->AddComponent<Tutorial>();
  BuildHeaderBand(t, panel);
  qe::Node* base = ui::Panel(panel, "baseCanvas");
  t->baseCanvas = base;
  qe::Node* inside = BuildInsidePanel(t, base);
  BuildQuestion(t, inside);
  BuildRow(t, inside);
  BuildPool(t, inside);
  BuildBottom(t, inside);
  qe::Button* close = PillButton(inside, "closeButton", {0, 96}, {360, 100}, "Art/UI/button_green", "LET'S PLAY", 42);
  close->node()->rect.anchorMin = close->node()->rect.anchorMax = {0.5f, 0};
  close->AddListener([t] { t->OnCloseClicked(); });
  return panel;
}

// ---- the pointer box --------------------------------------------------------------

qe::Node* BuildBox(GameMnager* gm, qe::Node* gamePanel) {
  // The backdrop dims the board but not the help buttons, which sit above it.
  qe::Node* bg = ui::Panel(gamePanel, "tutorialBg");
  ui::AddImage(bg, "", {0.02f, 0.01f, 0.08f, 0.55f});
  // Taking over the buttons' index puts the backdrop just before them among the siblings. Without
  // a buttonsRect it stays last, and the box created next still follows it.
  if (gm->buttonsRect) bg->SetSiblingIndex(gm->buttonsRect->siblingIndex());
  bg->SetActive(false);

  qe::Node* box = ui::Box(gamePanel, "tutorialBox", {0, 0}, {150, 110});
  box->SetActive(false);
  auto* tb = box->AddComponent<TutorialBox>();
  tb->tutorialBg = bg;
  tb->keepClear = gm->optionsContainer;
  // The bubble's lower edge is at 250 - 75 = 175 and the hand reaches from 60 to 160, which leaves
  // 15 between them.
  qe::Node* bubble = ui::Box(box, "bubble", {0, 250}, {380, 150});
  Card(bubble)->raycastTarget = false;
  qe::Node* message = ui::Box(bubble, "messageText", {0, 0}, {330, 110});
  tb->messageText = ui::AddLabel(message, TutorialBox::kHintText, 36, kInk);
  tb->messageText->bestFit = true;
  qe::Node* hand = ui::Box(box, "handRect", {0, 60}, {100, 100});
  hand->rect.pivot = {0.5f, 0};  // fingertip down, on the button's top edge
  ui::AddImage(hand, Emoji("backhand_index_pointing_down"))->raycastTarget = false;
  tb->handRect = hand;
  tb->handClick = ClickFrames(Emoji("backhand_index_pointing_down"));
  return box;
}

// ---- the settings panel -----------------------------------------------------------

qe::Button* SettingsButton(qe::Node* card, const std::string& name, float y, const std::string& sprite,
                           const std::string& icon, const std::string& label, int size = 42) {
  // The pill's own caption is left blank, as it would run under the icon. The icon covers x from
  // -182 to -118 and the separate label -109 to 181, both inside the pill's 220 each way. The 40
  // applies to the blank caption, size to the visible one.
  qe::Button* b = PillButton(card, name, {0, y}, {440, 110}, sprite, "", 40);
  ui::AddImage(ui::Box(b->node(), "icon", {-150, 4}, {64, 64}), Emoji(icon))->preserveAspect = true;
  auto* text = ui::AddLabel(ui::Box(b->node(), "label", {36, 4}, {290, 70}), label, size);
  text->outline = {0, 0, 0, 0.3f};
  return b;
}

// Built without SettingsButton because the node carries a Toggle in place of a Button. The on and
// off pictures share one spot.
void BuildSoundSwitch(SettingsPanel* sp, qe::Node* card) {
  qe::Node* node = ui::Box(card, "soundToggle", {0, 365}, {440, 110});
  auto* img = ui::AddImage(node, "Art/UI/button_blue");
  img->type = qe::Image::Type::Sliced;
  img->border = 48;
  img->borderScale = 0.8f;
  auto* toggle = node->AddComponent<qe::Toggle>();
  toggle->graphic = ui::Box(node, "on", {-150, 4}, {64, 64});
  ui::AddImage(toggle->graphic, Emoji("speaker_high_volume"))->preserveAspect = true;
  toggle->offGraphic = ui::Box(node, "off", {-150, 4}, {64, 64});
  ui::AddImage(toggle->offGraphic, Emoji("muted_speaker"))->preserveAspect = true;
  sp->soundTextObject = ui::AddLabel(ui::Box(node, "soundTextObject", {36, 4}, {290, 70}), "Sound On", 42);
  sp->soundTextObject->outline = {0, 0, 0, 0.3f};
  toggle->onValueChanged.push_back([sp](bool) { sp->OnSoundToggle(); });
  sp->soundToggle = toggle;
}

// "Show emoji names": a switch like the sound's, a ticked or empty box.
void BuildNamesSwitch(qe::Node* card, float y) {
  qe::Node* node = ui::Box(card, "namesToggle", {0, y}, {440, 110});
  auto* img = ui::AddImage(node, "Art/UI/button_purple");
  img->type = qe::Image::Type::Sliced;
  img->border = 48;
  img->borderScale = 0.8f;
  auto* toggle = node->AddComponent<qe::Toggle>();
  toggle->graphic = ui::Box(node, "on", {-150, 4}, {60, 60});
  ui::AddImage(toggle->graphic, Emoji("check_box_with_check"))->preserveAspect = true;
  toggle->offGraphic = ui::Box(node, "off", {-150, 4}, {60, 60});
  ui::AddImage(toggle->offGraphic, Emoji("white_large_square"))->preserveAspect = true;
  auto* text = ui::AddLabel(ui::Box(node, "label", {36, 4}, {290, 70}), "Show emoji names", 30);
  text->outline = {0, 0, 0, 0.3f};
  node->AddComponent<EmojiNamesSwitch>()->toggle = toggle;
}

}  // namespace

// gamePanel must already carry a GameMnager with its buttonsRect and optionsContainer in place,
// since BuildBox reads them at once. Only the panel is returned; the pointer box is reached
// through gm->tutorialBox.
qe::Node* BuildTutorial(qe::Scene&, qe::Node* gamePanel, const qe::Resources&) {
  auto* gm = gamePanel->GetComponent<GameMnager>();
  qe::Node* panel = BuildPanel(gamePanel);
  qe::Node* box = BuildBox(gm, gamePanel);
  gm->tutorialObject = panel;
  gm->tutorialBox = box;
  gm->onTutorialChecks = [gm] { TutorialChecks::Run(*gm); };
  return panel;
}

qe::Node* BuildSettingsPanel(qe::Scene&, qe::Node* canvas, const qe::Resources&) {
  qe::Node* panel = ui::Panel(canvas, "SettingsPanel");
  panel->SetActive(false);
  ui::AddImage(panel, "", kBackdrop);
  auto* sp = panel->AddComponent<SettingsPanel>();
  // The rows are 130 apart and 110 high, from 365 for the sound down to -415 for the names. The
  // last one ends at -415 - 55 = -470, 85 over the card's lower edge at -555, so one more row
  // would need a taller card.
  qe::Node* card = ui::Box(panel, "card", {0, 20}, {580, 1110});
  Card(card);
  ui::AddLabel(ui::Box(card, "title", {0, 479}, {440, 90}), "Settings", 64, kTitle);
  BuildSoundSwitch(sp, card);
  qe::Button* rate = SettingsButton(card, "rateButton", 235, "Art/UI/button_orange", "glowing_star", "Rate Us");
  qe::Button* feedback = SettingsButton(card, "feedbackButton", 105, "Art/UI/button_purple", "envelope", "Feedback");
  qe::Button* credits = SettingsButton(card, "creditsButton", -25, "Art/UI/button_green", "scroll", "Credits");
  qe::Button* backup =
      SettingsButton(card, "backupButton", -155, "Art/UI/button_blue", "floppy_disk", "Back up progress", 34);
  qe::Button* restore =
      SettingsButton(card, "restoreButton", -285, "Art/UI/button_orange", "inbox_tray", "Restore progress", 34);
  BuildNamesSwitch(card, -415);
  backup->AddListener([] { ProgressTransfer::BackUp(); });
  restore->AddListener([] { ProgressTransfer::Restore(); });
  // The card reaches 290 to the side and 555 up, so this sits 44 in from both edges of the top
  // right corner.
  qe::Button* close = menu::CloseButton(card, "closeButton", {246, 511});
  rate->AddListener([sp] { sp->OnRateApp(); });
  feedback->AddListener([sp] { sp->OnFeedBack(); });
  credits->AddListener([sp] { sp->OnCredit(); });
  close->AddListener([sp] { sp->OnClose(); });
  sp->rateButton = rate->node();
  sp->feedbackButton = feedback->node();
  // Looked up once, while building, so the credits page has to be under the canvas before this
  // function runs.
  sp->creditPanel = canvas->FindDeep("CreditPanel");
  return panel;
}
