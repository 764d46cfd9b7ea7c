// The main menu (title, play, challenge and spin, the login / share / settings
// row), its credits and all-stages panels, and the stage list.
#include "MenuPanels.h"
#include "MenuStageList.h"
#include "MenuWidgets.h"
#include "ScreenBuilders.h"
#include "engine/Node.h"
#include "engine/Platform.h"
#include "engine/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Text.h"
#include "scene/UiFactory.h"
#include "screens/MainMenu.h"
#include "screens/StageMenu.h"
#include "services/GameConfig.h"
#if __has_include("shell/PopupText.h")
#include "shell/PopupText.h"
// Set only when the toast's header is present in the build. It decides whether ComingSoon gives a
// button a message or hides it.
#define QUIBBLY_MENU_TOAST 1
#endif

namespace {

// One picture for each of the four slots AddTitle makes; its loop count has to match this list.
const char* kTitleTiles[] = {"EmojisNew/thinking_face", "EmojisNew/light_bulb", "EmojisNew/sparkles",
                             "EmojisNew/party_popper"};

void AddTitle(qe::Scene& scene, qe::Node* menu) {
  // Low enough that the spin button in the top corner stays clear of the ink.
  qe::Node* title = ui::Box(menu, "title", {0, 380}, {660, 170});
  ui::AddLabel(title, "Quibbly", 136)->outline = {0.1f, 0.05f, 0.3f, 0.45f};
  // Deep ink on the pale sky: 6.4:1.
  ui::AddLabel(ui::Box(menu, "subtitle", {0, 278}, {640, 60}), "Spell it with emoji", 42,
               qe::Color::Hex(0x3B2A8A));
  qe::Node* row = ui::Box(menu, "tiles", {0, 158}, {620, 150});
  for (int i = 0; i < 4; ++i) {
    // The slots are 132 wide and 154 apart, at x -231, -77, 77 and 231, which centres them in the
    // row with gaps of 22.
    qe::Node* slot = ui::Box(row, "tile" + std::to_string(i), {-231.f + i * 154.f, 0}, {132, 132});
    ui::AddImage(slot, "Art/UI/answer_slot_normal");
    qe::Node* pic = ui::Box(slot, "emoji", {0, 0}, {98, 98});
    ui::AddImage(pic, kTitleTiles[i])->preserveAspect = true;
    // Only the picture moves, so its slot stays still. Each picture rises 14 units and returns,
    // without end, and the starting delays of 0, 0.18, 0.36 and 0.54 seconds make the four bob as
    // a wave.
    scene.tweens().Move(pic, {0, 14}, 0.9f).SetDelay(0.18f * i).SetEase(qe::Ease::InOutSine)
        .SetLoops(-1, qe::LoopType::PingPong);
  }
}

// A feature of a later update: a short toast says it is coming; without a toast
// in the game the button is not shown at all.
void ComingSoon(qe::Button* b, const std::string& feature) {
#ifdef QUIBBLY_MENU_TOAST
  // The name is captured by value because the callback runs long after the argument string is
  // gone. The toast is looked up at each press, and nothing happens if there is none.
  b->AddListener([feature] {
    if (PopupText::instance) PopupText::instance->SetPopup(feature + " is coming soon!", 2);
  });
#else
  b->node()->SetActive(false);
#endif
}

// Adds the three large buttons. Only play has a real action, passed on to the MainMenu component;
// the other two go through ComingSoon, so in a build without the toast they are hidden.
void AddPlayButtons(MainMenu* mm, qe::Node* menu) {
  qe::Button* play = ui::AddButton(menu, "playButton", {0, -50}, {460, 156}, "Art/UI/button_green", "PLAY", 72);
  play->AddListener([mm] { mm->OnPlayClicked(); });
  mm->playButtonRect = play->node();
  qe::Button* challenge = menu::IconButton(menu, "multiplayerButton", {420, 128}, "Art/UI/button_purple",
                                           "EmojisNew/globe_showing_europe_africa", "Global Challenge");
  challenge->node()->rect.anchoredPosition = {0, -240};
  ComingSoon(challenge, "Global Challenge");
  qe::Button* spin = menu::IconButton(menu, "spinButton", {150, 150}, "Art/UI/button_orange",
                                      "EmojisNew/ferris_wheel", "Free Spin");
  // Pinned to the top right corner. At 150 wide and 100 in from the corner, the button keeps 25
  // units clear of both edges at any window size.
  spin->node()->rect.anchorMin = spin->node()->rect.anchorMax = {1, 1};
  spin->node()->rect.anchoredPosition = {-100, -100};
  ComingSoon(spin, "The prize wheel");
}

qe::Node* RowButton(qe::Node* row, const std::string& name, const std::string& sprite, const std::string& icon,
                    const std::string& caption) {
  qe::Button* b = menu::IconButton(row, name, {190, 130}, sprite, icon, caption);
  // Gives the layout group the size to reserve for the button, matching the size it is built with.
  // Change both together.
  auto* e = b->node()->AddComponent<qe::LayoutElement>();
  e->preferredWidth = 190;
  e->preferredHeight = 130;
  return b->node();
}

// Fills the row along the bottom of the menu. The horizontal group places the buttons in the order
// they are created, so the order of these calls is the order on screen.
void AddButtonRow(MainMenu* mm, qe::Node* menu) {
  qe::Node* row = ui::Box(menu, "buttonBaseRect", {0, 130}, {640, 140});
  // Anchored to the bottom centre, so the row's centre stays 130 units above the lower edge
  // however tall the window is.
  row->rect.anchorMin = row->rect.anchorMax = {0.5f, 0};
  row->AddComponent<qe::HorizontalLayoutGroup>()->spacing = 20;
  mm->buttonBaseRect = row;
  mm->SocialLoginObject = RowButton(row, "loginButton", "Art/UI/button_blue", "EmojisNew/bust_in_silhouette", "Login");
  // The social scene builder wires the login (SocialManager).
  mm->SocialInviteObject = RowButton(row, "inviteButton", "Art/UI/button_blue", "EmojisNew/busts_in_silhouette", "Invite");
  mm->shareObject = RowButton(row, "shareButton", "Art/UI/button_purple", "EmojisNew/link", "Share");
  ComingSoon(mm->shareObject->GetComponent<qe::Button>(), "Sharing");
  mm->settingsBtn = RowButton(row, "settingsButton", "Art/UI/button_orange", "EmojisNew/gear", "Settings");
  mm->settingsBtn->GetComponent<qe::Button>()->AddListener([mm] { mm->OnSettingsClicked(); });
}

}  // namespace

// Loads the configuration before any of the menu is built. The menu is then kept inactive while
// its component gets its buttons, and it is returned hidden, so the caller has to show it. The
// all-stages and credits panels are built on the canvas, beside the menu rather than inside it, so
// hiding the menu does not hide them.
qe::Node* BuildMainMenu(qe::Scene& scene, qe::Node* canvas, const qe::Resources& resources) {
  GameConfig::Load(resources, qe::Platform::Get().dataDir);
  qe::Node* menu = ui::Panel(canvas, "MainMenu");
  menu->SetActive(false);
  ui::AddImage(menu, "Art/Backgrounds/menu");
  auto* mm = menu->AddComponent<MainMenu>();
  AddTitle(scene, menu);
  AddPlayButtons(mm, menu);
  AddButtonRow(mm, menu);
  BuildAllLevelsPanel(mm, canvas);
  BuildCreditPanel(canvas);
  return menu;
}

// Call this after BuildMainMenu on the same canvas: the menu is found by its node name, and if it
// is not there yet the stage list is left without its link back to it.
qe::Node* BuildStageMenu(qe::Scene&, qe::Node* canvas, const qe::Resources&) {
  qe::Node* list = BuildStageList(canvas);
  BuildFestivePopup(canvas);
  if (qe::Node* menu = canvas->Find("MainMenu")) list->GetComponent<StageMenu>()->mainMenu = menu;
  return list;
}
