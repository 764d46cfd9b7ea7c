// The level result screen: a card with the solved level, three stars that pop
// in, the praise, the time taken and the coins earned (which fly into the coin
// header), the retry-by-video offer, and the stage list / Next / home buttons.
#include "ScreenBuilders.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "scene/UiFactory.h"
#include "screens/GameOver.h"
#include "shell/SoundManager.h"

namespace {

const qe::Color kInk = qe::Color::Hex(0x4B3F9E);
const qe::Color kSoftInk = qe::Color::Hex(0x7A70B8);
// Gold deep enough to read on the white card (3.6:1) and on the coin pill.
const qe::Color kGold = qe::Color::Hex(0xC46A00);
const qe::Color kCoinInk = qe::Color::Hex(0xA0650A);

// Returns the image it was given, so the call can wrap AddImage and be chained further.
qe::Image* Sliced(qe::Image* img, float border) {
  img->type = qe::Image::Type::Sliced;
  img->border = border;
  return img;
}

// Fills the panel and returns the card the other builders add to. The node name "ribbon" is part
// of the contract: BuildTexts looks it up and uses the result without a check.
qe::Node* BuildCard(qe::Node* panel) {
  ui::AddImage(panel, "Art/Backgrounds/menu");
  // The shade darkens the background only, as the card is added after it, and it takes no taps.
  ui::AddImage(ui::Panel(panel, "shade"), "", {0.06f, 0.03f, 0.16f, 0.35f})->raycastTarget = false;
  qe::Node* card = ui::Box(panel, "card", {0, -40}, {640, 900});
  Sliced(ui::AddImage(card, "Art/UI/panel"), 64);
  // The ribbon over the card's top edge with the level just solved.
  qe::Node* ribbon = ui::Box(card, "ribbon", {0, 450}, {460, 110});
  Sliced(ui::AddImage(ribbon, "Art/UI/button_purple"), 48)->raycastTarget = false;
  return card;
}

// Must run before BuildTexts, which uses the "stars" row to place the praise behind it.
void BuildStars(GameOver* go, qe::Node* card) {
  qe::Node* row = ui::Box(card, "stars", {0, 235}, {560, 260});
  ui::AddImage(ui::Box(row, "glow", {0, 10}, {300, 300}), "EmojisNew/sparkles", {1, 1, 1, 0.25f})
      ->preserveAspect = true;
  struct Place { const char* name; qe::Vec2 pos; float side; float tilt; };
  // The middle star is larger and higher, and the outer two tilt by 14 in opposite directions.
  const Place places[] = {{"star1", {-175, -25}, 150, 14}, {"star2", {0, 20}, 200, 0}, {"star3", {175, -25}, 150, -14}};
  qe::Image* stars[3];
  for (int i = 0; i < 3; ++i) {
    qe::Node* n = ui::Box(row, places[i].name, places[i].pos, {places[i].side, places[i].side});
    n->rect.rotation = places[i].tilt;
    // The sprites come from the GameOver component, so it has to exist first. The first star
    // starts full and the others empty.
    stars[i] = ui::AddImage(n, i == 0 ? go->starFull : go->starEmpty);
    stars[i]->preserveAspect = true;
    stars[i]->raycastTarget = false;
  }
  go->star1 = stars[0];
  go->star2 = stars[1];
  go->star3 = stars[2];
}

void BuildTexts(GameOver* go, qe::Node* card) {
  // On the ribbon's face, above its lip.
  go->levelText = ui::AddLabel(ui::Box(card->Find("ribbon"), "levelText", {0, 6}, {420, 80}), "LEVEL 1", 48);
  go->levelText->outline = {0, 0, 0, 0.3f};
  // The praise grows in from a large scale behind the stars, clipped to the
  // card's face so it never covers the screen around the card.
  qe::Node* clip = ui::Box(card, "praiseClip", {0, 0}, {600, 860});
  // The scroll rect is here for its clipping alone; switching off interaction keeps the praise
  // from being dragged. At 600 by 860 it stays 20 units inside the card on each side.
  clip->AddComponent<qe::ScrollRect>()->interactable = false;
  // Taking over the stars' index pushes them one place later, so they draw over the praise.
  // Without a stars row the clip simply stays last.
  if (qe::Node* stars = card->Find("stars")) clip->SetSiblingIndex(stars->siblingIndex());
  go->appreciateText = ui::AddLabel(ui::Box(clip, "appreciateText", {0, 55}, {580, 120}), "GREAT", 92, kGold);
  go->appreciateText->outline = {0.45f, 0.2f, 0, 0.45f};
  // The praise must stay on one line while it is scaled.
  go->appreciateText->wrap = false;
  qe::Node* time = ui::Box(card, "timeRow", {0, -40}, {420, 60});
  ui::AddImage(ui::Box(time, "clock", {-185, 0}, {50, 50}), "EmojisNew/stopwatch")->preserveAspect = true;
  go->timeTaken = ui::AddLabel(ui::Box(time, "timeTaken", {35, 0}, {370, 60}), "Time Taken: 00:00", 38, kSoftInk);
  // Left alignment keeps the text still as the digits change. The label starts at -150, 10 units
  // after the clock's right edge at -160.
  go->timeTaken->alignment = qe::Text::Align::MiddleLeft;
}

// The coin, the plus and the number sit side by side in the 250 wide pill: -102 to -22, -12 to 22
// and 22 to 112.
void BuildCoinRow(GameOver* go, qe::Node* card) {
  qe::Node* pill = ui::Box(card, "coinsEarned", {0, -135}, {250, 100});
  Sliced(ui::AddImage(pill, "Art/UI/answer_slot_normal", qe::Color::Hex(0xFFF3D6)), 30)->raycastTarget = false;
  qe::Node* coin = ui::Box(pill, "coinImage", {-62, 0}, {80, 80});
  ui::AddImage(coin, "Art/UI/coin")->preserveAspect = true;
  go->coinImage = coin;
  auto* plus = ui::AddLabel(ui::Box(pill, "plus", {5, 2}, {34, 70}), "+", 52, kCoinInk);
  plus->outline = {0.45f, 0.2f, 0, 0.35f};
  go->coinsText = ui::AddLabel(ui::Box(pill, "coinsText", {67, 0}, {90, 80}), "0", 60, kCoinInk);
  // Aligned left so that the number follows the plus directly, however many digits it has.
  go->coinsText->alignment = qe::Text::Align::MiddleLeft;
  go->coinsText->outline = {0.45f, 0.2f, 0, 0.35f};
}

// A button with an empty label and a picture instead. The icon is sized from the height alone, so
// a wide button does not enlarge it: 120 high gives about 70, 96 about 56.
qe::Button* IconButton(qe::Node* parent, const std::string& name, qe::Vec2 pos, qe::Vec2 size,
                       const std::string& sprite, const std::string& icon) {
  qe::Button* b = ui::AddButton(parent, name, pos, size, sprite, "");
  Sliced(b->node()->GetComponent<qe::Image>(), 48);
  ui::AddImage(ui::Box(b->node(), "icon", {0, 4}, {size.y * 0.58f, size.y * 0.58f}), "EmojisNew/" + icon)
      ->preserveAspect = true;
  return b;
}

// Connects the buttons to the GameOver component, which must live as long as they do because the
// listeners keep its plain pointer.
void BuildButtons(GameOver* go, qe::Node* card) {
  qe::Button* retry = ui::AddButton(card, "videoAdRetry", {0, -245}, {330, 96}, "Art/UI/button_purple", "");
  Sliced(retry->node()->GetComponent<qe::Image>(), 48);
  ui::AddImage(ui::Box(retry->node(), "icon", {-110, 4}, {56, 56}), "EmojisNew/clapper_board")->preserveAspect = true;
  // Depends on AddButton naming its label node "Text"; the result is used without a check.
  qe::Node* label = retry->node()->Find("Text");
  // Shifted and narrowed to clear the icon: the label becomes 220 wide and starts at -80, while
  // the icon ends at -82.
  label->rect.anchoredPosition = {30, 2};
  label->rect.sizeDelta = {-110, -20};
  label->GetComponent<qe::Text>()->text = "RETRY";
  retry->AddListener([go] { go->OnRetryVideo(); });
  go->videoAdRetry = retry->node();

  // The bottom row is 150, 230 and 150 wide with centres 205 apart, which leaves 15 units between
  // neighbours.
  qe::Button* list = IconButton(card, "stageListButton", {-205, -355}, {150, 120}, "Art/UI/button_blue", "card_index_dividers");
  list->AddListener([go] { go->OnMainMenu(); });
  qe::Button* next = ui::AddButton(card, "nextButton", {0, -355}, {230, 120}, "Art/UI/button_green", "NEXT", 50);
  Sliced(next->node()->GetComponent<qe::Image>(), 48);
  next->AddListener([go] { go->OnNext(); });
  qe::Button* home = IconButton(card, "homeButton", {205, -355}, {150, 120}, "Art/UI/button_orange", "house");
  // This listener plays the click itself before leaving, whereas the others only call their
  // handler. Without a sound manager it still goes home.
  home->AddListener([go] {
    if (SoundManager::instance) SoundManager::instance->PlayButtonSound();
    go->EscapeHome();
  });
}

// Share and invite offers: hidden on this screen until sharing arrives.
void BuildHiddenOffers(GameOver* go, qe::Node* card) {
  go->nativeShareButton = IconButton(card, "nativeShareButton", {-205, -245}, {120, 96}, "Art/UI/button_blue",
                                     "outbox_tray")->node();
  go->socialInviteButton = IconButton(card, "socialInviteButton", {205, -245}, {120, 96}, "Art/UI/button_blue",
                                      "busts_in_silhouette")->node();
}

}  // namespace

// The order of the steps matters. The component is added before the stars, which read its sprites,
// and the card and stars come before the texts, which look up nodes by name. The scene and the
// resources are not used.
qe::Node* BuildResultScreen(qe::Scene& scene, qe::Node* canvas, const qe::Resources&) {
  qe::Node* panel = ui::Panel(canvas, "GameOver");
  panel->SetActive(false);  // wakes when the game-over state shows it, wired
  qe::Node* card = BuildCard(panel);
  auto* go = panel->AddComponent<GameOver>();
  BuildStars(go, card);
  BuildTexts(go, card);
  BuildCoinRow(go, card);
  BuildButtons(go, card);
  BuildHiddenOffers(go, card);
  (void)scene;
  return panel;
}
