// The match result screen (ranked rows, the winner's coin bar, home, play again
// and statistics), the statistics screen and the multiplayer popup.
#include "MenuWidgets.h"
#include "MultiplayerParts.h"
#include "PopupsCard.h"
#include "engine/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "multiplayer/Launcher.h"
#include "multiplayer/MultiplayerGameManager.h"
#include "multiplayer/MultiplayerGameOver.h"
#include "multiplayer/MultiplayerPopup.h"
#include "multiplayer/MultiplayerStats.h"
#include "scene/UiFactory.h"
#include "shell/PopupEscape.h"

namespace mp {

namespace {

// Indexed by a row's place, 0 to 3. A fifth result row would need a fifth entry here.
const char* kMedals[4] = {"EmojisNew/1st_place_medal", "EmojisNew/2nd_place_medal", "EmojisNew/3rd_place_medal",
                          "EmojisNew/sports_medal"};

// Builds the row for place j, counted from 0. Rows are 132 units apart and 118 high, which leaves
// gaps of 14: their centres are at 190, 58, -74 and -206. The last one ends at -265, just above
// the coin bar, whose top is at -285.
qe::Node* BuildRow(qe::Node* card, int j) {
  qe::Node* row = ui::Box(card, "ResultPlayer" + std::to_string(j), {0, 190.f - j * 132.f}, {560, 118});
  // NameWithBadge needs a place to write the badge node. The row does not keep the pointer;
  // MultiplayerReport looks the badge up by its node name.
  qe::Node* badge = nullptr;
  // The first child holds the name.
  NameWithBadge(row, {10, 14}, {250, 54}, 40, kInk, &badge);
  row->child(0)->SetAsFirstSibling();
  menu::Card(row, j == 0 ? qe::Color::Hex(0xFFF4C8) : qe::Color::Hex(0xEDEBFA), 0.6f);
  // The medal, picture and solved boxes are added after the name, so the name stays the first
  // child.
  ui::AddImage(ui::Box(row, "medal", {-238, 0}, {70, 70}), kMedals[j])->preserveAspect = true;
  ui::AddImage(ui::Box(row, "picture", {-160, 0}, {80, 80}), "")->preserveAspect = true;
  qe::Text* solved = ui::AddLabel(ui::Box(row, "solved", {10, -30}, {250, 40}), "", 28, kSoftInk, "Fonts/Lato-Bold");
  solved->bestFit = true;
  return row;
}

}  // namespace

// Builds the screen switched off and splits it between two owners: MultiplayerGameOver gets the
// rows and the coin bar, while mgm gets the screen itself and two nodes on the card. The buttons
// keep raw pointers to mgm and launcher, so both must live as long as the screen.
qe::Node* BuildResultScreen(qe::Node* canvas, Launcher* launcher, MultiplayerGameManager* mgm) {
  qe::Node* screen = ui::Panel(canvas, "MultiplayerGameOver");
  screen->SetActive(false);
  ui::AddImage(screen, "Art/Backgrounds/multiplayer");
  auto* go = screen->AddComponent<MultiplayerGameOver>();
  qe::Node* card = ui::Box(screen, "card", {0, -30}, {640, 960});
  menu::Card(card);
  qe::Node* ribbon = ui::Box(card, "ribbon", {0, 470}, {480, 110});
  auto* ribbonImg = ui::AddImage(ribbon, "Art/UI/button_purple");
  ribbonImg->type = qe::Image::Type::Sliced;
  ribbonImg->border = 48;
  ui::AddLabel(ui::Box(ribbon, "title", {0, 6}, {440, 80}), "Match Results", 50)->outline = {0, 0, 0, 0.3f};
  ui::AddImage(ui::Box(card, "trophy", {0, 330}, {130, 130}), "EmojisNew/trophy")->preserveAspect = true;
  // The rows are pushed from first place to last, so an index into ResultPlayers is a place.
  // Results in MultiplayerReport.cpp relies on this order.
  for (int j = 0; j < 4; ++j) go->ResultPlayers.push_back(BuildRow(card, j));
  qe::Node* bar = ui::Box(card, "CoinsBar", {0, -330}, {360, 90});
  menu::Card(bar, qe::Color::Hex(0xFFE39A), 0.5f);
  qe::Node* coin = ui::Box(bar, "coinImage", {-90, 0}, {64, 64});
  ui::AddImage(coin, "Art/UI/coin");
  go->coinImage = coin;
  go->coinsEarnedText = ui::AddLabel(ui::Box(bar, "coinsEarnedText", {40, 0}, {180, 64}), "0", 50, kInk);
  go->CoinsBar = bar;
  qe::Button* home = ui::AddButton(card, "multiplayerHomeButton", {-200, -440}, {180, 100}, "Art/UI/button_blue", "Home", 40);
  home->AddListener([mgm] { mgm->Home(); });
  qe::Button* again = ui::AddButton(card, "playAgainButton", {0, -440}, {200, 100}, "Art/UI/button_green", "Again", 40);
  again->AddListener([launcher] { launcher->RefreshPlayer(); });
  qe::Button* stats = ui::AddButton(card, "resultStatsButton", {200, -440}, {180, 100}, "Art/UI/button_orange", "Stats", 40);
  stats->AddListener([screen] {
    // Tested before the screen is hidden; otherwise a missing statistics screen would leave the
    // player with neither. The argument is false here and true from the menu's own Stats button.
    if (MultiplayerStats::instance) {
      screen->SetActive(false);
      MultiplayerStats::instance->ActivateMe(false);
    }
  });
  mgm->resultScreen = screen;
  // These two nodes get no image or children here; they give mgm something to switch on and off.
  mgm->resultPanel = card->AddChild("resultPanel");
  mgm->winnersScreen = card->AddChild("winnersScreen");
  return screen;
}

// Builds the statistics screen switched off and fills the MultiplayerStats component with its
// labels, which start empty or at "0". The launcher gets the screen node, while the component
// answers the close, leaderboard and achievements buttons.
qe::Node* BuildStatsScreen(qe::Node* canvas, Launcher* launcher) {
  qe::Node* screen = ui::Panel(canvas, "MultiplayerStats");
  screen->SetActive(false);
  ui::AddImage(screen, "Art/Backgrounds/multiplayer");
  auto* stats = screen->AddComponent<MultiplayerStats>();
  qe::Node* card = ui::Box(screen, "card", {0, 0}, {640, 900});
  menu::Card(card);
  ui::AddLabel(ui::Box(card, "title", {0, 380}, {520, 80}), "Your Challenge", 52, kInk);
  qe::Node* pic = ui::Box(card, "playerImage", {0, 230}, {170, 170});
  stats->playerImage = ui::AddImage(pic, "");
  stats->playerImage->preserveAspect = true;
  stats->playerName = ui::AddLabel(ui::Box(card, "playerName", {0, 100}, {420, 70}), "", 48, kInk);
  qe::Button* edit = ui::AddButton(card, "EditButton", {250, 100}, {90, 70}, "Art/UI/button_blue", "Edit", 28);
  edit->AddListener([launcher] {
    launcher->PlayerStats();
    // The panel is read from the launcher at the tap, not captured, because BuildMultiplayer calls
    // BuildIdentity after this function.
    if (launcher->emojiSelectPanel) launcher->emojiSelectPanel->SetActive(true);
  });
  stats->EditButton = edit->node();
  // Each entry carries the address of a field in stats, so the loop below can create a label and
  // store it in the right field. A new line needs just one more entry.
  struct Line { const char* name; const char* label; float y; qe::Text** out; };
  const Line lines[] = {{"ownMatches", "Won", -10, &stats->ownMatches},
                        {"lostMatches", "Lost", -90, &stats->lostMatches},
                        {"globalRank", "Global rank", -170, &stats->globalRank}};
  for (const auto& l : lines) {
    // The row is named after its value label plus "Row", as in ownMatchesRow around ownMatches, so
    // a search by name can tell them apart. Rows 70 high at steps of 80 leave gaps of 10.
    qe::Node* row = ui::Box(card, std::string(l.name) + "Row", {0, l.y}, {520, 70});
    menu::Card(row, qe::Color::Hex(0xEDEBFA), 0.5f);
    qe::Text* label = ui::AddLabel(ui::Box(row, "label", {-110, 0}, {260, 60}), l.label, 36, kSoftInk, "Fonts/Lato-Bold");
    label->alignment = qe::Text::Align::MiddleLeft;
    *l.out = ui::AddLabel(ui::Box(row, l.name, {170, 0}, {140, 60}), "0", 40, kInk);
  }
  qe::Button* lb = ui::AddButton(card, "leaderboardButton", {-140, -300}, {250, 100}, "Art/UI/button_purple", "Leaderboard", 34);
  lb->AddListener([stats] { stats->ShowLB(); });
  qe::Button* ach = ui::AddButton(card, "achievementsButton", {140, -300}, {250, 100}, "Art/UI/button_purple", "Achievements", 34);
  ach->AddListener([stats] { stats->ShowAchievements(); });
  // The 86-unit button spans x 229 to 315 and y 359 to 445, just inside the corner of the 640 by
  // 900 card.
  menu::CloseButton(card, "closeButton", {272, 402})->AddListener([stats] { stats->CloseStats(); });
  launcher->multiplayerStats = screen;
  return screen;
}

// Splits the popup over two nodes: MultiplayerPopup goes on the card's owner, while PopupEscape
// goes on the popup node that the component is given to show and hide.
void BuildPopup(qe::Node* canvas) {
  popups::Card c = popups::BuildCard(canvas, "MultiplayerPopup", {640, 620});
  c.popup->AddComponent<PopupEscape>();
  auto* p = c.owner->AddComponent<MultiplayerPopup>();
  p->popup = c.popup;
  // The field receives the card node, not the canvas passed to this function.
  p->baseCanvas = c.card;
  p->popupTitleText = c.title;
  p->popupText = popups::AddText(c.card, "popupText", {0, 30}, {595, 300}, 34);
  p->yesButton = popups::AddCardButton(c.card, "yesButton", {0, -210}, "Art/UI/button_green", "Ok");
  p->noButton = popups::AddCardButton(c.card, "noButton", {-140, -210}, "Art/UI/button_red", "No");
  // Taken from yesButton, so it must come after the button is made. Holding the label lets the
  // component change the caption from "Ok".
  p->yesText = popups::LabelOf(p->yesButton);
  p->closeButton = c.close;
}

}  // namespace mp
