// The game services' own screens, drawn in the game's style: the leaderboard
// screen (board tabs, views, ranked rows, the player's line) and the
// achievement screen (ten rows, earned or locked). Their layout for portrait
// and wide windows is the controllers' (they lay out again when the window
// changes); here they get their widgets and the row template.
#include "MenuWidgets.h"
#include "ScreenBuilders.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "scene/UiFactory.h"
#include "screens/AchievementScreen.h"
#include "screens/LeaderboardScreen.h"
#include "services/LeaderboardManager.h"
#include "shell/SafeArea.h"

namespace {

// Text colour for headings, ranks, names and scores. kSoftInk is the lighter companion for
// secondary lines such as captions and the status text.
const qe::Color kInk = qe::Color::Hex(0x4B3F9E);
const qe::Color kSoftInk = qe::Color::Hex(0x6A6196);

// A box whose horizontal edges sit `left` and `right` units inside its parent's.
qe::Node* Band(qe::Node* parent, const std::string& name, float left, float right, float y, float height) {
  // With the anchors stretched across the parent, the width here is a difference from the parent's
  // width, and the centre moves by half the difference of the margins. For left 190 and right 150
  // the offset is 20 and the size -340, so in a 600-wide parent the box is 260 wide and runs from
  // 190 to 450.
  qe::Node* n = ui::Box(parent, name, {(left - right) / 2, y}, {-(left + right), height});
  n->rect.anchorMin = {0, 0.5f};
  n->rect.anchorMax = {1, 0.5f};
  return n;
}

// A box at `x` from its parent's left (or, negative, right) edge.
qe::Node* Edge(qe::Node* parent, const std::string& name, float x, qe::Vec2 size) {
  // x measures to the centre of the box, not to its near side: the 66-wide medal at 52 covers 19
  // to 85 from the left edge. The sign alone picks the edge, and 0 counts as left.
  qe::Node* n = ui::Box(parent, name, {x, 0}, size);
  n->rect.anchorMin = n->rect.anchorMax = {x < 0 ? 1.f : 0.f, 0.5f};
  return n;
}

// Makes the full-window root that both screens share. It is switched off before any component is
// added, so the caller can attach its controller and fill in the controller's widget pointers
// before the controller first wakes.
qe::Node* Screen(qe::Node* canvas, const std::string& name) {
  qe::Node* screen = ui::Panel(canvas, name);
  screen->SetActive(false);
  ui::AddImage(screen, "Art/Backgrounds/multiplayer")->cropToFill = true;
  screen->AddComponent<SafeArea>();
  return screen;
}

// Returns only the node that holds the title. The close button is a child of the card, pinned to
// its top right corner, so moving or resizing the returned header leaves the button where it is.
qe::Node* Header(qe::Node* card, const std::string& title, std::function<void()> close) {
  qe::Node* header = ui::Box(card, "header", {0, 0}, {620, 110});
  qe::Text* t = ui::AddLabel(ui::Box(header, "title", {0, 0}, {520, 96}), title, 58, kInk);
  t->bestFit = true;
  qe::Button* x = menu::CloseButton(card, "closeButton", {-38, -38});
  // Moves the anchor to the corner, so the -38, -38 offset is counted inwards from the card's top
  // right and still holds when the card changes size.
  x->node()->rect.anchorMin = x->node()->rect.anchorMax = {1, 1};
  x->AddListener(std::move(close));
  return header;
}

// Builds one ranked row to be copied for the list. The row itself stays active and is hidden only
// by its inactive parent, so a copy placed under a visible parent shows without being switched on.
// The child names are what code filling a row can look up, so rename them only together with that
// code.
qe::Node* BuildRowTemplate(qe::Node* screen) {
  qe::Node* templates = screen->AddChild("Templates");
  templates->SetActive(false);
  // The anchors set below span the parent's top edge, so -8 means 8 units narrower than the
  // parent, while 92 is the real height.
  qe::Node* row = ui::Box(templates, "leaderboardRow", {0, 0}, {-8, 92});
  row->rect.anchorMin = {0, 1};
  row->rect.anchorMax = {1, 1};
  menu::Card(row, qe::Color::White(), 0.45f);
  // The medal and the rank number share the centre 52, and the picture and the letter badge share
  // 136. Each pair occupies one column, so whatever fills a row has to leave one of the two empty
  // or hidden, or they draw over each other.
  ui::AddImage(Edge(row, "medal", 52, {66, 66}), "")->preserveAspect = true;
  ui::AddLabel(Edge(row, "rank", 52, {92, 60}), "", 38, kInk)->bestFit = true;
  ui::AddImage(Edge(row, "picture", 136, {70, 70}), "")->preserveAspect = true;
  qe::Node* badge = Edge(row, "badge", 136, {66, 66});
  menu::Card(badge, qe::Color::Hex(0x6C8CF5), 0.5f);
  ui::AddLabel(ui::Box(badge, "letter", {0, 2}, {60, 60}), "", 38);
  // Starts 19 units after the picture, whose right side is at 136 + 35 = 171. Wrapping is off, so
  // a long name shrinks on its one line rather than breaking into a second.
  qe::Text* name = ui::AddLabel(Band(row, "name", 190, 150, 0, 60), "", 34, kInk, "Fonts/Lato-Bold");
  name->alignment = qe::Text::Align::MiddleLeft;
  name->bestFit = true;
  name->wrap = false;
  qe::Text* score = ui::AddLabel(Edge(row, "score", -94, {140, 60}), "", 40, kInk);
  score->alignment = qe::Text::Align::MiddleRight;
  score->bestFit = true;
  return row;
}

// Makes a tab for either the boards or the views. Each one is created at the centre of its parent
// with a nominal size; spreading them out is left to the controller's layout.
qe::Button* Tab(qe::Node* parent, const std::string& name, const std::string& label) {
  qe::Button* b = ui::AddButton(parent, name, {0, 0}, {300, 88}, "Art/UI/button_grey", label, 32);
  // Sliced drawing keeps the 48-unit borders of the picture unstretched, so the rounded ends
  // survive when the tab is given another width.
  b->node()->GetComponent<qe::Image>()->type = qe::Image::Type::Sliced;
  b->node()->GetComponent<qe::Image>()->border = 48;
  if (auto* t = b->node()->GetComponentInChildren<qe::Text>()) t->bestFit = true;
  return b;
}

// Fills the controller's fields while its screen is still inactive. The button callbacks keep a
// plain pointer to the controller, so the buttons must not outlive it; here both hang under the
// same screen node.
LeaderboardScreen* BuildLeaderboardScreen(qe::Node* canvas, const std::vector<std::string>& avatars) {
  qe::Node* screen = Screen(canvas, "LeaderboardScreen");
  auto* lb = screen->AddComponent<LeaderboardScreen>();
  lb->avatarSprites = avatars;
  lb->card = ui::Box(screen, "card", {0, 0}, {680, 1180});
  menu::Card(lb->card);
  lb->header = Header(lb->card, "Leaderboards", [lb] { lb->Close(); });
  lb->tabs = ui::Box(lb->card, "tabs", {0, 0}, {620, 92});
  // The position in this table is the number passed to SelectBoard, and likewise for the views and
  // SelectView below. Reordering the entries changes which board or view a tab opens.
  const char* boards[2][2] = {{"soloTab", "Solo Levels"}, {"winsTab", "Multiplayer Wins"}};
  for (int i = 0; i < 2; ++i) {
    lb->boardButtons[i] = Tab(lb->tabs, boards[i][0], boards[i][1]);
    // i is captured by value, so each button keeps its own number after the loop has moved on.
    lb->boardButtons[i]->AddListener([lb, i] { lb->SelectBoard(i); });
  }
  lb->views = ui::Box(lb->card, "views", {0, 0}, {620, 78});
  const char* views[3][2] = {{"topView", "Top"}, {"aroundView", "Around Me"}, {"friendsView", "Friends"}};
  for (int i = 0; i < 3; ++i) {
    lb->viewButtons[i] = Tab(lb->views, views[i][0], views[i][1]);
    lb->viewButtons[i]->AddListener([lb, i] { lb->SelectView(i); });
  }
  // The frame's picture has a soft margin, so the scrolling part sits inside it.
  qe::Node* list = ui::Box(lb->card, "list", {0, 0}, {630, 770});
  menu::Card(list, qe::Color::Hex(0xE4E0F6), 0.5f);
  qe::Node* scroll = list->AddChild("scroll");
  scroll->rect.Stretch();
  // On a stretched box this takes 14 units off each side: the 630 by 770 list leaves a 602 by 742
  // scrolling area.
  scroll->rect.sizeDelta = {-28, -28};
  ui::AddImage(scroll, "", {1, 1, 1, 0.01f})->hitTestOnly = true;  // catches drags between the rows
  lb->list = scroll->AddComponent<qe::ScrollRect>();
  qe::Node* content = scroll->AddChild("content");
  content->rect.anchorMin = {0, 1};
  content->rect.anchorMax = {1, 1};
  // With the pivot and anchors on the top edge, the content grows downwards as its height is
  // raised, and the first row stays at the top. It starts with no height because there are no rows
  // yet.
  content->rect.pivot = {0.5f, 1};
  content->rect.sizeDelta = {0, 0};
  lb->list->content = content;
  // Belongs to the list frame and not to the scrolled content, so it stays put while rows scroll
  // or are replaced.
  lb->statusText = ui::AddLabel(Band(list, "statusText", 40, 40, 0, 300), "", 34, kSoftInk);
  // The template is kept under the screen, outside the list's content, so it is never counted or
  // scrolled as a row.
  lb->rowTemplate = BuildRowTemplate(screen);
  lb->meBar = ui::Box(lb->card, "meBar", {0, 0}, {620, 118});
  menu::Card(lb->meBar, qe::Color::Hex(0xFFE39A), 0.6f);
  lb->meCaption = ui::AddLabel(ui::Box(lb->meBar, "meCaption", {0, 0}, {240, 50}), "Your rank", 32, kSoftInk,
                               "Fonts/Lato-Bold");
  // The dashes stand until the controller writes the player's real rank and score.
  lb->meRank = ui::AddLabel(ui::Box(lb->meBar, "meRank", {0, 0}, {200, 70}), "-", 50, kInk);
  lb->meRank->bestFit = true;
  lb->meScore = ui::AddLabel(ui::Box(lb->meBar, "meScore", {0, 0}, {220, 70}), "-", 40, kInk);
  lb->meScore->bestFit = true;
  return lb;
}

// Creates one row for each catalogue entry up front, with its picture and texts fixed here. The
// summary and the state picture start empty, because they depend on what the player has earned.
AchievementScreen* BuildAchievementScreen(qe::Node* canvas) {
  qe::Node* screen = Screen(canvas, "AchievementScreen");
  auto* as = screen->AddComponent<AchievementScreen>();
  as->card = ui::Box(screen, "card", {0, 0}, {680, 1180});
  menu::Card(as->card);
  as->header = Header(as->card, "Achievements", [as] { as->Close(); });
  as->summary = ui::AddLabel(ui::Box(as->card, "summary", {0, 0}, {560, 50}), "", 34, kSoftInk, "Fonts/Lato-Bold");
  const auto& all = AchievementScreen::Catalogue();
  for (size_t i = 0; i < all.size(); ++i) {
    qe::Node* row = ui::Box(as->card, std::string("achievement_") + std::to_string(i), {0, 0}, {630, 84});
    menu::Card(row, qe::Color::White(), 0.4f);
    ui::AddImage(Edge(row, "picture", 50, {62, 62}), all[i].picture)->preserveAspect = true;
    // The text begins 19 units after the picture, which ends at 50 + 31 = 81, and stops 76 from
    // the right, clear of the state picture that reaches 65 in from that edge.
    qe::Text* title = ui::AddLabel(Band(row, "title", 100, 76, 16, 40), all[i].title, 32, kInk);
    title->alignment = qe::Text::Align::MiddleLeft;
    title->bestFit = true;
    qe::Text* how = ui::AddLabel(Band(row, "how", 100, 76, -19, 34), all[i].how, 24, kSoftInk, "Fonts/Lato-Regular");
    how->alignment = qe::Text::Align::MiddleLeft;
    how->bestFit = true;
    ui::AddImage(Edge(row, "state", -42, {46, 46}), "")->preserveAspect = true;
    // Rows are added in catalogue order, so rows[i] always belongs to Catalogue()[i]; the
    // controller can match them by index.
    as->rows.push_back(row);
  }
  return as;
}

}  // namespace

// Builds both screens hidden and connects them to the services through two hooks. The hooks hold
// plain pointers into the canvas, so they must not be called once these screens are destroyed.
void BuildGameServicesScreens(qe::Node* canvas, const std::vector<std::string>& avatars) {
  // The screens' components wake when first shown, so the hooks hold them.
  LeaderboardScreen* lb = BuildLeaderboardScreen(canvas, avatars);
  AchievementScreen* as = BuildAchievementScreen(canvas);
  LeaderboardManager& gs = LeaderboardManager::Get();
  gs.hooks.showLeaderboards = [lb] { lb->Open(); };
  gs.hooks.showAchievements = [as] { as->Open(); };
}
