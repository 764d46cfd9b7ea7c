// The search screen (four waiting slots, a cancel button), the identity choice
// and the guest panel with its name field and avatar grid.
#include "MenuWidgets.h"
#include "MultiplayerParts.h"
#include "engine/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Text.h"
#include "multiplayer/GuestPlayer.h"
#include "multiplayer/Launcher.h"
#include "multiplayer/MultiplayerGameManager.h"
#include "multiplayer/PlayerUi.h"
#include "multiplayer/SelectEmoji.h"
#include "puzzle/Shake.h"
#include "scene/UiFactory.h"
#include "shell/MenuManager.h"

namespace mp {

// Makes a name label and, beside it under the same parent, a hidden robot badge. The label starts
// empty and is returned; the badge comes back through `badge`, which is written without a check
// and so must not be null.
qe::Text* NameWithBadge(qe::Node* parent, qe::Vec2 pos, qe::Vec2 size, int fontSize, qe::Color color,
                        qe::Node** badge) {
  qe::Node* line = ui::Box(parent, "name", pos, size);
  qe::Text* t = ui::AddLabel(line, "", fontSize, color);
  // Best fit with a floor of 16 lets a long name shrink into its box instead of running under the
  // badge.
  t->bestFit = true;
  t->minSize = 16;
  // The badge is 0.9 of the font size wide and its centre lies 0.45 of it past the box, so the two
  // just touch. For a search slot (width 230, font 40) the centre is 115 + 18 = 133 and the badge
  // runs from 115 to 151.
  qe::Node* b = ui::Box(parent, "botBadge", {pos.x + size.x / 2 + fontSize * 0.45f, pos.y}, {fontSize * 0.9f, fontSize * 0.9f});
  ui::AddImage(b, kRobot)->preserveAspect = true;
  b->SetActive(false);
  *badge = b;
  return t;
}

namespace {

// slotN → frame (the ring) → holder (the searching wobble) → picture.
PlayerUi* BuildSlot(qe::Node* row, int i, qe::Vec2 pos) {
  qe::Node* slot = ui::Box(row, "slot" + std::to_string(i), pos, {300, 330});
  // The component comes first because the picture below takes its starting sprite from the
  // component's own questionMark field, and the badge is written straight into its botBadge.
  auto* ui = slot->AddComponent<PlayerUi>();
  ui->preUI = true;
  // True for slot 0 alone, which makes the first slot the local player's.
  ui->localplayerspreUI = i == 0;
  qe::Node* frame = ui::Box(slot, "frame", {0, 40}, {220, 220});
  ui::AddImage(frame, "Art/UI/answer_slot_normal");
  qe::Node* holder = ui::Box(frame, "holder", {0, 0}, {170, 170});
  qe::Node* pic = ui::Box(holder, "picture", {0, 0}, {170, 170});
  ui->myimage = ui::AddImage(pic, ui->questionMark);
  ui->myimage->preserveAspect = true;
  ui->Name = NameWithBadge(slot, {0, -120}, {230, 56}, 40, qe::Color::White(), &ui->botBadge);
  ui->Name->outline = {0, 0, 0, 0.35f};
  return ui;
}

}  // namespace

// Returns the hidden screen without storing it in the launcher. The cancel listener reads
// launcher->progressLabel when it is pressed, so that field can be set after this call, but the
// launcher must outlive the button.
qe::Node* BuildSearchScreen(qe::Node* canvas, Launcher* launcher, MultiplayerGameManager* mgm) {
  qe::Node* screen = ui::Panel(canvas, "progressLabel");
  ui::AddImage(screen, "Art/Backgrounds/multiplayer");
  qe::Node* title = ui::Box(screen, "title", {0, 470}, {640, 110});
  ui::AddLabel(title, "Global Challenge", 76)->outline = {0.1f, 0.05f, 0.3f, 0.45f};
  qe::Text* hint = ui::AddLabel(ui::Box(screen, "searchText", {0, 380}, {620, 60}), "Finding players around the world...",
                                36, qe::Color{1, 0.93f, 0.7f, 1}, "Fonts/Lato-Bold");
  hint->bestFit = true;
  qe::Node* grid = ui::Box(screen, "slots", {0, 20}, {640, 700});
  // Top row first, left to right. Slots are 300 by 330 and their centres 320 and 360 apart, which
  // leaves gaps of 20 across and 30 down.
  const qe::Vec2 places[4] = {{-160, 175}, {160, 175}, {-160, -185}, {160, -185}};
  PlayerUi* slots[4];
  for (int i = 0; i < 4; ++i) {
    slots[i] = BuildSlot(grid, i, places[i]);
    // The manager gets the slot nodes in the same order as `places`, so index 0 is the local
    // player's slot there too.
    mgm->findingplayersUi[i] = slots[i]->node();
  }
  // A second loop, since each slot needs the image of the one after it: 0 points to 1, 1 to 2, 2
  // to 3. The last slot gets no next image here.
  for (int i = 0; i < 3; ++i) slots[i]->myNextimage = slots[i + 1]->myimage;
  qe::Button* cancel = ui::AddButton(screen, "cancelButton", {0, -470}, {300, 110}, "Art/UI/button_red", "Cancel", 46);
  cancel->AddListener([launcher] {
    // As the back key does: the search's entry leaves the back stack with it.
    if (MenuManager::instance) MenuManager::instance->PopButton(launcher->progressLabel);
    launcher->playerEnd();
  });
  screen->SetActive(false);
  return screen;
}

namespace {

// The first step of the identity choice. It needs the finished guest panel, because the guest
// button's listener captures it and swaps this popup for it.
void BuildLoginPopup(qe::Node* canvas, Launcher* launcher, qe::Node* guestPanel) {
  qe::Node* popup = ui::Panel(canvas, "loginPopup");
  menu::Dim(popup);
  qe::Node* card = ui::Box(popup, "card", {0, 0}, {620, 560});
  menu::Card(card);
  ui::AddLabel(ui::Box(card, "title", {0, 200}, {520, 80}), "Global Challenge", 54, kInk);
  qe::Text* t = ui::AddLabel(ui::Box(card, "text", {0, 90}, {540, 110}),
                             "Pick a name and an avatar to play against players around the world.", 32, kSoftInk,
                             "Fonts/Lato-Bold");
  t->bestFit = true;
  qe::Button* guest = ui::AddButton(card, "guestButton", {0, -60}, {380, 110}, "Art/UI/button_green", "Play as Guest", 42);
  guest->AddListener([popup, guestPanel] {
    popup->SetActive(false);
    guestPanel->SetActive(true);
  });
  qe::Button* close = menu::CloseButton(card, "closeButton", {262, 232});
  close->AddListener([popup] { popup->SetActive(false); });
  popup->SetActive(false);
  launcher->loginPopup = popup;
}

}  // namespace

// Builds the guest panel, then the login popup that leads to it, and hands both to the launcher.
// An empty `avatars` list gives an empty grid and no highlight bar.
void BuildIdentity(qe::Node* canvas, Launcher* launcher, const std::vector<std::string>& avatars) {
  qe::Node* panel = ui::Panel(canvas, "emojiSelectPanel");
  // Switched off before any component is added, so the components wake only when the panel is
  // first shown, with their fields already filled in.
  panel->SetActive(false);
  menu::Dim(panel);
  auto* guest = panel->AddComponent<GuestPlayer>();
  qe::Node* card = ui::Box(panel, "card", {0, 0}, {660, 1040});
  menu::Card(card);
  ui::AddLabel(ui::Box(card, "title", {0, 440}, {540, 80}), "Your Name", 54, kInk);
  qe::Node* field = ui::Box(card, "playerName", {0, 340}, {520, 96});
  ui::AddImage(field, "Art/UI/answer_row_normal");
  auto* input = field->AddComponent<qe::InputField>();
  input->characterLimit = 16;
  input->textComponent = ui::AddLabel(ui::Box(field, "Text", {0, 0}, {480, 70}), "", 42, kInk);
  input->placeholder = ui::AddLabel(ui::Box(field, "Placeholder", {0, 0}, {480, 70}), "Type your name", 40,
                                    qe::Color{0.48f, 0.44f, 0.72f, 0.6f});
  auto* shake = field->AddComponent<Shake>();
  // The shake stays off until the launcher, which receives it as shakeText, has a use for it.
  shake->SetEnabled(false);
  ui::AddLabel(ui::Box(card, "avatarTitle", {0, 245}, {540, 60}), "Choose your avatar", 38, kSoftInk, "Fonts/Lato-Bold");
  // Sized for five columns and four rows: 5 * 100 + 4 * 16 = 564 wide and 4 * 100 + 3 * 16 = 448
  // high. More than 20 avatars would run out of the bottom of this box.
  qe::Node* grid = ui::Box(card, "avatars", {0, -20}, {564, 448});
  auto* layout = grid->AddComponent<qe::GridLayoutGroup>();
  layout->cellSize = {100, 100};
  layout->spacing = {16, 16};
  layout->columns = 5;
  qe::Node* marker = nullptr;
  for (size_t i = 0; i < avatars.size(); ++i) {
    qe::Node* choice = grid->AddChild("avatar" + std::to_string(i));
    ui::AddImage(choice, avatars[i], {1, 1, 1, 0.5f})->preserveAspect = true;
    auto* pick = choice->AddComponent<SelectEmoji>();
    choice->AddComponent<qe::Button>()->AddListener([pick] { pick->OnTap(); });
    // One bar serves the whole grid. It is created under the first avatar, and each choice gets
    // the same pointer, so the highlight can sit on only one of them at a time.
    if (!marker) {
      marker = ui::Box(choice, "highlight", {0, -35}, {64, 10});
      ui::AddImage(marker, "", qe::Color::Hex(0x2F9E48))->raycastTarget = false;
    }
    pick->highletsprite = marker;
  }
  qe::Button* start = ui::AddButton(card, "startButton", {0, -400}, {340, 110}, "Art/UI/button_green", "Start", 46);
  start->AddListener([launcher] { launcher->SetNameandimage(); });
  // Relies on the label being the button's first child; anything inserted before it would leave
  // buttonText pointing at the wrong node or at nothing.
  guest->buttonText = start->node()->child(0)->GetComponent<qe::Text>();
  qe::Button* close = menu::CloseButton(card, "closeButton", {282, 472});
  // Closing goes through GuestPlayer rather than hiding the panel directly, unlike the login
  // popup's cross.
  close->AddListener([guest] { guest->close(); });
  guest->Close = close->node();
  launcher->playerName = input;
  launcher->shakeText = shake;
  launcher->emojiSelectPanel = panel;
  BuildLoginPopup(canvas, launcher, panel);
}

}  // namespace mp
