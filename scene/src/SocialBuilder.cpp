// The social screens: the invite window with its friend rows, the wait while
// the player logs in in the browser, the in-game loading overlay, and the
// panel that posts a screenshot; and the buttons that reach them (the main
// menu's Login, the result screen's invite and post, the challenge's login
// choice).
#include <nlohmann/json.hpp>

#include "MenuWidgets.h"
#include "MultiplayerParts.h"
#include "ScreenBuilders.h"
#include "engine/Node.h"
#include "engine/Platform.h"
#include "engine/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "multiplayer/Launcher.h"
#include "puzzle/GameMnager.h"
#include "scene/UiFactory.h"
#include "services/InviteFriends.h"
#include "services/SocialManager.h"
#include "shell/GenaricPopup.h"
#include "shell/MenuManager.h"
#include "shell/LoadingScreen.h"
#include "shell/PopupEscape.h"
#include "shell/PopupScript.h"
#include "shell/SoundManager.h"

namespace {

using mp::kInk;
using mp::kSoftInk;

constexpr float kRowHeight = 116;

// A check box: a white rounded square that shows a tick while on.
qe::Toggle* CheckBox(qe::Node* parent, const std::string& name, qe::Vec2 pos) {
  // The box takes the clicks and the tick is just the toggle's graphic. The tick's image is closed
  // to raycasts so that a press on it lands on the box beneath.
  qe::Node* box = ui::Box(parent, name, pos, {72, 72});
  menu::Card(box, qe::Color::Hex(0xEDEBFF), 0.4f);
  auto* toggle = box->AddComponent<qe::Toggle>();
  toggle->graphic = ui::Box(box, "tick", {0, 2}, {54, 54});
  ui::AddImage(toggle->graphic, "EmojisNew/check_mark_button")->preserveAspect = true;
  toggle->graphic->GetComponent<qe::Image>()->raycastTarget = false;
  return toggle;
}

// Builds the template for one friend row, which InviteFriends receives as userPrefab. SocialReport
// finds the parts of a row by the names "name" and "picture" and takes the toggle's parent to be
// the row, so those names and that nesting have to stay.
qe::Node* FriendRow(qe::Node* window) {
  // The box is 12 lower than the row height, 104 of 116, which leaves a gap between rows stacked
  // at that distance.
  qe::Node* row = ui::Box(window, "friendRow", {0, 0}, {560, kRowHeight - 12});
  // Anchored to the middle of the parent's top edge, so a row's y offset counts down from the top
  // of the list it is placed in.
  row->rect.anchorMin = row->rect.anchorMax = {0.5f, 1};
  menu::Card(row, qe::Color::Hex(0xF6F4FF), 0.5f);
  // The picture sits in a white frame, clear of the row's rounded edge.
  qe::Node* frame = ui::Box(row, "pictureFrame", {-208, 0}, {88, 88});
  menu::Card(frame, qe::Color::White(), 0.3f);
  qe::Node* picture = ui::Box(frame, "picture", {0, 0}, {76, 76});
  ui::AddImage(ui::Box(picture, "placeholder", {0, 0}, {64, 64}), "EmojisNew/bust_in_silhouette")->preserveAspect = true;
  picture->AddComponent<qe::RawImage>()->raycastTarget = false;
  // From the row's centre, the picture frame covers -252 to -164, the name -140 to 160 and the
  // check box 184 to 256, so a long name shrinks to fit instead of running under the box.
  qe::Text* name = ui::AddLabel(ui::Box(row, "name", {10, 0}, {300, 70}), "", 38, kInk);
  name->alignment = qe::Text::Align::MiddleLeft;
  name->bestFit = true;
  CheckBox(row, "toggle", {220, 0});
  // The template stays off so that it does not appear in the window as a row of its own.
  row->SetActive(false);
  return row;
}

// Returns the scrolling content, not the view around it, because the content is what the rows are
// put into.
qe::Node* FriendList(qe::Node* card) {
  qe::Node* view = ui::Box(card, "friendsScroll", {0, -10}, {580, 560});
  // A nearly transparent image that serves hit tests, so the list has a surface to catch drags
  // even between the rows.
  ui::AddImage(view, "", {1, 1, 1, 0.01f})->hitTestOnly = true;
  auto* scroll = view->AddComponent<qe::ScrollRect>();
  qe::Node* content = view->AddChild("friendsconentTrans");
  content->rect.anchorMin = content->rect.anchorMax = {0.5f, 1};
  // With the pivot at the top, added height extends downwards only. Five rows of 116 make 580,
  // which is 20 more than the 560-high view, and those 20 are what is left to scroll; a centred
  // pivot would push half of the height above the view.
  content->rect.pivot = {0.5f, 1};
  content->rect.sizeDelta = {580, 0};
  scroll->content = content;
  return content;
}

qe::Node* BuildInviteWindow(qe::Node* canvas, SocialManager* sm) {
  qe::Node* window = ui::Panel(canvas, "friendsWindow");
  // Switched off before anything is added, so the window is not active while it is half built.
  window->SetActive(false);
  menu::Dim(window, 0.65f);
  qe::Node* card = ui::Box(window, "card", {0, -20}, {660, 1040});
  menu::Card(card);
  ui::AddLabel(ui::Box(card, "title", {0, 440}, {480, 84}), "Invite Friends", 56, kInk)->bestFit = true;
  qe::Text* sub = ui::AddLabel(ui::Box(card, "subtitle", {0, 375}, {560, 50}), "Pick who gets a game invite", 30,
                               kSoftInk, "Fonts/Lato-Bold");
  sub->bestFit = true;
  // The component sits on the window itself, which lets SocialReport read whether the window is
  // open from this node's active state.
  auto* invite = window->AddComponent<InviteFriends>();
  qe::Node* all = ui::Box(card, "selectAll", {0, 300}, {560, 80});
  invite->selectAllToggle = CheckBox(all, "selectAllToggle", {220, 0});
  qe::Text* allText = ui::AddLabel(ui::Box(all, "label", {-40, 0}, {420, 60}), "Select all", 36, kInk);
  allText->alignment = qe::Text::Align::MiddleLeft;
  // The box acts on the player's click only: a row cleared by hand unticks it
  // without clearing the other rows.
  invite->selectAllToggle->onValueChanged.push_back([invite](bool) { invite->ToggleSelectAll(); });
  invite->friendsconentTrans = FriendList(card);
  // The template hangs under the window and not under the list's content, so the content starts
  // without any rows.
  invite->userPrefab = FriendRow(window);
  invite->emptyText = ui::Box(card, "emptyText", {0, 20}, {520, 200});
  qe::Text* empty = ui::AddLabel(invite->emptyText, "Everyone you know already plays!\nAdd more friends on your network's page.",
                                 32, kSoftInk, "Fonts/Lato-Bold");
  empty->bestFit = true;
  // This text covers the same area as the list, so it starts hidden.
  invite->emptyText->SetActive(false);
  qe::Button* send = ui::AddButton(card, "sendButton", {110, -400}, {300, 110}, "Art/UI/button_green", "Send", 48);
  send->AddListener([invite] {
    if (SoundManager::instance) SoundManager::instance->PlayButtonSound();
    invite->SendInvite();
  });
  qe::Button* logout = ui::AddButton(card, "logoutButton", {-170, -400}, {200, 96}, "Art/UI/button_grey", "Log out", 34);
  logout->AddListener([sm] { sm->Logout(); });
  qe::Button* close = menu::CloseButton(card, "closeButton", {284, 474});
  // Closing just hides the window; nothing here resets the rows or their ticks. Escape below does
  // the same.
  close->AddListener([window] { window->SetActive(false); });
  window->AddComponent<PopupEscape>()->myAction = [window] { window->SetActive(false); };
  return window;
}

// Shown while the browser login runs; Cancel ends it as cancelled.
qe::Node* BuildBrowserWait(qe::Node* canvas, SocialManager* sm) {
  // Cancel and Escape both go to CancelBrowserLogin and neither hides the panel itself. The
  // manager gets the panel as browserOverlay.
  qe::Node* panel = ui::Panel(canvas, "socialLoginOverlay");
  panel->SetActive(false);
  menu::Dim(panel, 0.7f);
  qe::Node* card = ui::Box(panel, "card", {0, 0}, {620, 560});
  menu::Card(card);
  ui::AddImage(ui::Box(card, "icon", {0, 160}, {130, 130}), "EmojisNew/globe_with_meridians")->preserveAspect = true;
  ui::AddLabel(ui::Box(card, "title", {0, 50}, {520, 70}), "Log in in your browser", 44, kInk)->bestFit = true;
  qe::Text* t = ui::AddLabel(ui::Box(card, "text", {0, -45}, {520, 100}),
                             "The login page is open in your browser.\nCome back here when you are done.", 30,
                             kSoftInk, "Fonts/Lato-Bold");
  t->bestFit = true;
  qe::Button* cancel = ui::AddButton(card, "cancelLoginButton", {0, -185}, {280, 100}, "Art/UI/button_red", "Cancel", 42);
  cancel->AddListener([sm] { sm->CancelBrowserLogin(); });
  panel->AddComponent<PopupEscape>()->myAction = [sm] { sm->CancelBrowserLogin(); };
  return panel;
}

// This overlay has no close button and no Escape handler, so the player cannot dismiss it;
// whatever shows it must also hide it.
qe::Node* BuildLoadingOverlay(qe::Node* canvas, SocialManager* sm) {
  qe::Node* panel = ui::Panel(canvas, "socialLoading");
  panel->SetActive(false);
  menu::Dim(panel, 0.55f);
  qe::Node* card = ui::Box(panel, "card", {0, 0}, {420, 180});
  menu::Card(card);
  sm->LoadingText = ui::Box(card, "LoadingText", {0, 0}, {360, 80});
  ui::AddLabel(sm->LoadingText, "Loading...", 44, kInk);
  return panel;
}

// Shares its name with the builder declared in ScreenBuilders.h but takes other parameters, so the
// two-argument call in BuildSocial picks this one. It returns nothing: the image, the message
// field and the panel are stored straight on the manager.
void BuildSharePanel(qe::Node* canvas, SocialManager* sm) {
  qe::Node* panel = ui::Panel(canvas, "sharePanel");
  panel->SetActive(false);
  menu::Dim(panel, 0.7f);
  qe::Node* card = ui::Box(panel, "card", {0, -20}, {640, 1080});
  menu::Card(card);
  ui::AddLabel(ui::Box(card, "title", {0, 460}, {480, 80}), "Post a Photo", 54, kInk)->bestFit = true;
  qe::Node* frame = ui::Box(card, "pictureFrame", {0, 110}, {330, 540});
  menu::Card(frame, qe::Color::Hex(0xE9E5FF), 0.5f);
  qe::Node* shot = ui::Box(frame, "shareImage", {0, 0}, {290, 500});
  ui::AddImage(ui::Box(shot, "placeholder", {0, 0}, {150, 150}), "EmojisNew/camera_with_flash")->preserveAspect = true;
  sm->shareImage = shot->AddComponent<qe::RawImage>();
  sm->shareImage->raycastTarget = false;
  qe::Node* field = ui::Box(card, "shareMessage", {0, -250}, {560, 96});
  menu::Card(field, qe::Color::Hex(0xF6F4FF), 0.5f);
  auto* input = field->AddComponent<qe::InputField>();
  input->characterLimit = 200;
  // The typed text and the placeholder use the same box, size and alignment, so the writing starts
  // where the hint stood. Both are 520 wide in a 560 field, which leaves 20 on either side.
  input->textComponent = ui::AddLabel(ui::Box(field, "text", {0, 0}, {520, 70}), "", 32, kInk, "Fonts/Lato-Bold");
  input->textComponent->alignment = qe::Text::Align::MiddleLeft;
  input->placeholder = ui::AddLabel(ui::Box(field, "placeholder", {0, 0}, {520, 70}), "Say something about it...", 32,
                                    kSoftInk, "Fonts/Lato-Bold");
  input->placeholder->alignment = qe::Text::Align::MiddleLeft;
  sm->shareMessage = input;
  qe::Button* post = ui::AddButton(card, "postButton", {0, -400}, {320, 110}, "Art/UI/button_green", "Post", 48);
  post->AddListener([sm] { sm->OnsharewithFriends(); });
  qe::Button* close = menu::CloseButton(card, "closeButton", {274, 494});
  // Close and Escape both go through the manager instead of hiding the panel here, so OnShareClose
  // runs however the player leaves.
  close->AddListener([sm] { sm->OnShareClose(); });
  panel->AddComponent<PopupEscape>()->myAction = [sm] { sm->OnShareClose(); };
  sm->sharePanel = panel;
}

// Buttons that only a logged-in player sees follow the login.
void ShowForLogin(qe::Node* canvas) {
  // The one place that turns the login state into what the buttons show. Logged in, invite and
  // post are visible and the menu button reads "Friends"; logged out, both are hidden and it reads
  // "Login". It runs at the end of the build, on the loginChanged hook and each time the result
  // screen is enabled. Names that are not found are skipped.
  const bool in = SocialClient::Get().IsLoggedIn();
  for (const char* name : {"socialInviteButton", "socialPostButton"})
    if (qe::Node* n = canvas->FindDeep(name)) n->SetActive(in);
  if (qe::Node* login = canvas->FindDeep("loginButton"))
    if (qe::Node* caption = login->FindDeep("caption"))
      if (auto* t = caption->GetComponent<qe::Text>()) t->text = in ? "Friends" : "Login";
}

// The result screen shows its social buttons each time, for a logged-in player.
class SocialButtons : public qe::Cloneable<SocialButtons, qe::Component> {
 public:
  // Searches from the scene's root because the component keeps no pointer to the canvas. It reads
  // the state afresh each time, so it has nothing of its own to keep up to date.
  void OnEnable() override { ShowForLogin(node()->scene()->root()); }
};

// The puzzle controller, also before its panel has woken for the first time.
GameMnager* Puzzle() {
  // Tries the live instance first, then the component on the menu's game panel. The result is null
  // when neither is there, so callers have to check it.
  if (GameMnager::instance) return GameMnager::instance;
  if (MenuManager::instance && MenuManager::instance->gamePanel)
    return MenuManager::instance->gamePanel->GetComponent<GameMnager>();
  return nullptr;
}

// Finds its targets by name and skips those not found, so the main menu, the result screen and the
// challenge's login popup must be built before this runs.
void WireButtons(qe::Node* canvas, SocialManager* sm) {
  if (qe::Node* login = canvas->FindDeep("loginButton")) {
    // The login button is shown in either login state; ShowForLogin changes its caption but does
    // not hide it.
    login->SetActive(true);
    sm->LoginButton = login->GetComponent<qe::Button>();
    // Pressed on the main menu, where no match is being entered: a challenge
    // identity choice closed earlier must not turn this login into a search.
    sm->LoginButton->SetListeners({[sm] {
      // Has to come before OnLoginClick, because the gameType hook reads this same field and must
      // find it empty during a login started from the menu.
      if (GameMnager* gm = Puzzle()) gm->gameType = "";
      sm->OnLoginClick();
    }});
  }
  if (qe::Node* go = canvas->FindDeep("GameOver")) {
    if (qe::Node* invite = go->FindDeep("socialInviteButton"))
      invite->GetComponent<qe::Button>()->SetListeners({[sm] { sm->InitviteFriends(); }});
    // The post button goes on the card that holds the invite button, so without an invite button
    // no post button is made.
    if (qe::Node* card = go->FindDeep("socialInviteButton") ? go->FindDeep("socialInviteButton")->parent() : nullptr) {
      // Drawn like the invite button it pairs with.
      qe::Button* post = ui::AddButton(card, "socialPostButton", {-205, -245}, {120, 96}, "Art/UI/button_blue", "");
      auto* face = post->node()->GetComponent<qe::Image>();
      face->type = qe::Image::Type::Sliced;
      face->border = 48;
      ui::AddImage(ui::Box(post->node(), "icon", {0, 4}, {56, 56}), "EmojisNew/camera_with_flash")->preserveAspect = true;
      post->AddListener([sm] { sm->OnShare(); });
      // Starts hidden; the ShowForLogin call that ends BuildSocial decides whether it appears.
      post->node()->SetActive(false);
    }
    // Added after the post button, so the component's refresh finds both buttons in place.
    go->AddComponent<SocialButtons>();
  }
  // The challenge's identity choice offers the network's login beside the guest.
  if (qe::Node* popup = canvas->FindDeep("loginPopup"))
    if (qe::Node* card = popup->FindDeep("card")) {
      qe::Button* b = ui::AddButton(card, "socialLoginButton", {0, -185}, {380, 110}, "Art/UI/button_blue", "Log In", 42);
      // Calls the same login as the menu button but leaves gameType alone, so the choice of match
      // made before this popup is still there when the login asks for it.
      b->AddListener([sm] { sm->OnLoginClick(); });
    }
}


// Fills the static hooks through which SocialManager reaches the sound, popups, launcher and
// puzzle. Most look up their target when called, so they can be set before it exists and do
// nothing while it is null. loginChanged is the exception: it captures this canvas and has to be
// set again for a new one.
void WireHooks(qe::Node* canvas) {
  SocialManager::Hooks& h = SocialManager::hooks;
  h.playButtonSound = [] {
    if (SoundManager::instance) SoundManager::instance->PlayButtonSound();
  };
  h.genericPopup = [](const std::string& title, const std::string& text) {
    if (GenaricPopup::instance) GenaricPopup::instance->setPopUp(title, text);
  };
  h.toast = [](const std::string& text, float seconds) { PopupScript::SetPopup(text, seconds); };
  h.startLoading = [] { LoadingScreen::StartLoading(); };
  // Puts the screens back to rest after a connection attempt: the progress label goes, the control
  // panel returns and the puzzle sets its menu image. The launcher and the puzzle are checked
  // separately, so either may be absent.
  h.connectionIdle = [] {
    if (Launcher* l = Launcher::instance) {
      if (l->progressLabel) l->progressLabel->SetActive(false);
      if (l->_controlPanel) l->_controlPanel->SetActive(true);
    }
    if (GameMnager* gm = Puzzle()) gm->SetMenuImage();
  };
  // An empty string stands both for no puzzle controller and for no game type chosen.
  h.gameType = [] { return Puzzle() ? Puzzle()->gameType : std::string(); };
  h.connectBySocial = [] {
    if (Launcher::instance) Launcher::instance->connectBySocial();
  };
  h.preloadSpriteAndName = [] {
    if (Launcher::instance) Launcher::instance->PreloadSpriteAndName();
  };
  h.pauseGame = [] {
    if (GameMnager* gm = Puzzle()) gm->PauseGame();
  };
  // Writes the flag directly, unlike pauseGame above, which runs the controller's whole PauseGame.
  h.setPaused = [](bool paused) {
    if (GameMnager* gm = Puzzle()) gm->isPaused = paused;
  };
  h.loginChanged = [canvas] { ShowForLogin(canvas); };
}

}  // namespace

// The manager comes first because each builder wires its buttons to it. ShowForLogin comes last
// because WireButtons creates the post button that it shows or hides. BuildSharePanel stores its
// panel itself, while the other three return theirs to be stored here.
void BuildSocial(qe::Scene&, qe::Node* canvas, const qe::Resources&) {
  qe::Node* owner = canvas->AddChild("SocialManager");
  auto* sm = owner->AddComponent<SocialManager>();
  sm->friendsWindow = BuildInviteWindow(canvas, sm);
  BuildSharePanel(canvas, sm);
  sm->loadingOverlay = BuildLoadingOverlay(canvas, sm);
  sm->browserOverlay = BuildBrowserWait(canvas, sm);
  WireButtons(canvas, sm);
  WireHooks(canvas);
  ShowForLogin(canvas);
}

nlohmann::json SocialReport() {
  // Starts from the client's own report and adds the screens' state to it, so a key used below
  // replaces one of the same name from the client.
  nlohmann::json out = SocialClient::Get().Report();
  nlohmann::json rows = nlohmann::json::array();
  InviteFriends* invite = InviteFriends::instance;
  if (invite)
    for (qe::Toggle* t : invite->toggleList) {
      // The check box is a direct child of its row, so its parent leads to the name and picture
      // beside it. The picture node is used without a null check and must be present in each row.
      qe::Node* row = t->node()->parent();
      qe::Node* name = row->FindDeep("name");
      auto* raw = row->FindDeep("picture")->GetComponent<qe::RawImage>();
      rows.push_back({{"name", name ? name->GetComponent<qe::Text>()->text : ""},
                      {"on", t->isOn()},
                      {"picture", raw && !raw->texture.empty()}});
    }
  // Counted from the game's state and not from the rows, so the number is reported even when there
  // is no invite window.
  out["invitableFriends"] = GameStateManager::InvitableFriends.size();
  out["inviteWindow"] = {{"open", invite && invite->node()->activeInHierarchy()},
                         {"selectAll", invite && invite->selectAllToggle && invite->selectAllToggle->isOn()},
                         {"rows", rows}};
  SocialManager* sm = SocialManager::instance;
  // Without a manager these entries fall back to false, 0 or an empty string, so the report has
  // the same keys either way.
  out["posting"] = sm && sm->posting;
  out["captures"] = sm ? sm->captures : 0;
  out["sharePanel"] = sm && sm->sharePanel && sm->sharePanel->activeInHierarchy();
  out["screenShot"] = sm ? sm->screenShot : "";
  return out;
}
