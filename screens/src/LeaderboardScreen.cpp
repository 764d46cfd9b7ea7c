/*
 * Shows a page of scores for one of two boards in one of three views, with the player's own line
 * beside the list. Enabling the screen or picking a tab starts a load, whose reply fills rows
 * cloned from a template. A request counter shared by loads and picture downloads keeps late
 * answers away from newer rows. Downloaded pictures are remembered by social id across loads, and
 * the last page is kept for the state report. The layout follows the canvas size and is redone
 * when that changes.
 */
#include "screens/LeaderboardScreen.h"

#include <algorithm>
#include <cctype>

#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "services/BackendManager.h"
#include "services/GameServicesClient.h"
#include "services/SocialClient.h"
#include "services/LeaderboardManager.h"
#include "shell/MenuManager.h"
#include "shell/SoundManager.h"

LeaderboardScreen* LeaderboardScreen::instance = nullptr;

namespace {

using nlohmann::json;

constexpr float kRowHeight = 104;
const qe::Color kMine = qe::Color::Hex(0xFFE39A);
const qe::Color kRow = qe::Color::Hex(0xF3F1FC);
const char* kMedals[3] = {"EmojisNew/1st_place_medal", "EmojisNew/2nd_place_medal", "EmojisNew/3rd_place_medal"};
// Initial badges of social players, by the first letter.
const uint32_t kBadges[6] = {0x6C8CF5, 0xF28B50, 0x4CB782, 0xD46BB0, 0x9A7BE8, 0xE2B93B};

qe::Node* Child(qe::Node* n, const char* name) { return n ? n->Find(name) : nullptr; }

// Gives null both when the child is absent and when it lacks the component, so callers need a
// single check and a template may leave parts out.
template <class T>
T* Part(qe::Node* n, const char* name) {
  qe::Node* c = Child(n, name);
  return c ? c->GetComponent<T>() : nullptr;
}

void Place(qe::Node* n, qe::Vec2 pos, qe::Vec2 size) {
  if (!n) return;
  n->rect.anchoredPosition = pos;
  n->rect.sizeDelta = size;
}

// Takes the first whole UTF-8 character by reading its length from the lead byte: "é" starts with
// 0xC3, so two bytes are kept. Cutting after one byte would leave broken text. Only single-byte
// letters are raised to capitals.
std::string FirstLetter(const std::string& name) {
  if (name.empty()) return "?";
  size_t len = 1;
  const unsigned char c = static_cast<unsigned char>(name[0]);
  if (c >= 0xF0) len = 4;
  else if (c >= 0xE0) len = 3;
  else if (c >= 0xC0) len = 2;
  std::string first = name.substr(0, len);
  if (len == 1) first[0] = char(std::toupper(c));
  return first;
}

}  // namespace

// Board 0 is the solo levels; another number gives multiplayer wins.
const char* LeaderboardScreen::BoardId(int b) {
  return b == 0 ? LeaderboardManager::LeaderboardSoloLevels : LeaderboardManager::LeaderboardMultiplayerWins;
}

const char* LeaderboardScreen::ViewId(int v) { return v == 0 ? "top" : v == 1 ? "around" : "friends"; }

void LeaderboardScreen::Awake() { instance = this; }

// The flag is shared with picture downloads still under way. Their callbacks read it before
// touching the screen, since they can finish after it is gone.
void LeaderboardScreen::OnDestroy() {
  *alive_ = false;
  if (instance == this) instance = nullptr;
}

void LeaderboardScreen::OnEnable() {
  // The back action is registered under this node, which is the key OnDisable uses to take it off
  // again.
  if (MenuManager::instance) MenuManager::instance->PushButton([this] { Close(); }, node());
  Layout(CanvasSize());
  Restyle();
  Load();
}

void LeaderboardScreen::OnDisable() {
  // Hiding counts as a new request: a board reply still on its way is dropped, and a picture that
  // arrives later is remembered but not drawn.
  ++epoch_;
  if (MenuManager::instance) MenuManager::instance->PopButton(node());
}

// A window turned or resized while the screen shows.
void LeaderboardScreen::Update() {
  // An exact comparison is enough here, because Layout stores the very value it was given.
  qe::Vec2 size = CanvasSize();
  if (size.x != laidOutFor_.x || size.y != laidOutFor_.y) Layout(size);
}

// Open and Close only switch the node. Loading and the back action hang on OnEnable and OnDisable,
// so showing the node by other means works the same.
void LeaderboardScreen::Open() { node()->SetActive(true); }

void LeaderboardScreen::Close() {
  if (SoundManager::instance) SoundManager::instance->PlayButtonSound();
  node()->SetActive(false);
}

void LeaderboardScreen::SelectBoard(int b) {
  if (SoundManager::instance) SoundManager::instance->PlayButtonSound();
  // The choice must be stored first, as both Restyle and Load read it.
  board = b;
  Restyle();
  Load();
}

void LeaderboardScreen::SelectView(int v) {
  if (SoundManager::instance) SoundManager::instance->PlayButtonSound();
  view = v;
  Restyle();
  Load();
}

qe::Vec2 LeaderboardScreen::CanvasSize() const {
  qe::Rect r = scene() ? scene()->root()->LocalRect() : qe::Rect{};
  // Without a scene, or before the root has a width, a portrait size of 720 by 1280 stands in so
  // that Layout has something to work with.
  return r.w > 0 ? qe::Vec2{r.w, r.h} : qe::Vec2{720, 1280};
}

// Portrait: one column, the tabs and views above the list and the player's
// own line below it. Wide windows: the tabs, views and own line in a column
// at the left, the list at the right.
void LeaderboardScreen::Layout(qe::Vec2 canvas) {
  laidOutFor_ = canvas;
  // A 1280 by 720 canvas has a ratio of 1.78 and counts as wide; 720 by 1280 has 0.56 and does
  // not. A zero height falls to portrait and is never divided by.
  const bool wide = canvas.y > 0 && canvas.x / canvas.y > 1.2f;
  qe::Node* listNode = list ? list->node()->parent() : nullptr;  // the framed box around the scroll view
  if (!wide) {
    Place(card, {0, 0}, {680, 1120});
    Place(header, {0, 490}, {640, 110});
    Place(tabs, {0, 385}, {620, 92});
    Place(views, {0, 290}, {620, 78});
    for (int i = 0; i < 2; ++i) Place(boardButtons[i] ? boardButtons[i]->node() : nullptr, {i ? 156.f : -156.f, 0}, {300, 88});
    // The middle button sits at 0 and its neighbours at -207 and 207, which leaves 11 units
    // between buttons 196 wide.
    for (int i = 0; i < 3; ++i) Place(viewButtons[i] ? viewButtons[i]->node() : nullptr, {(i - 1) * 207.f, 0}, {196, 74});
    Place(listNode, {0, -115}, {630, 660});
    Place(meBar, {0, -494}, {620, 100});
  } else {
    Place(card, {0, 0}, {1640, 1040});
    Place(header, {-520, 430}, {520, 110});
    Place(tabs, {-520, 250}, {500, 200});
    Place(views, {-520, 0}, {500, 260});
    for (int i = 0; i < 2; ++i) Place(boardButtons[i] ? boardButtons[i]->node() : nullptr, {0, i ? -50.f : 50.f}, {480, 90});
    for (int i = 0; i < 3; ++i) Place(viewButtons[i] ? viewButtons[i]->node() : nullptr, {0, (1 - i) * 86.f}, {420, 76});
    Place(listNode, {280, -35}, {1000, 900});
    Place(meBar, {-520, -330}, {500, 200});
  }
  // In the wide layout the caption stands above the rank and score; in portrait the three share
  // one line.
  if (Child(meBar, "meCaption")) {
    Place(Child(meBar, "meCaption"), wide ? qe::Vec2{0, 50} : qe::Vec2{-205, 0}, wide ? qe::Vec2{440, 50} : qe::Vec2{170, 50});
    Place(Child(meBar, "meRank"), wide ? qe::Vec2{-110, -30} : qe::Vec2{-20, 0}, {180, 70});
    Place(Child(meBar, "meScore"), wide ? qe::Vec2{110, -30} : qe::Vec2{170, 0}, {230, 70});
  }
}

void LeaderboardScreen::Restyle() {
  for (int i = 0; i < 2; ++i)
    if (auto* img = boardButtons[i] ? boardButtons[i]->node()->GetComponent<qe::Image>() : nullptr)
      img->sprite = i == board ? "Art/UI/button_purple" : "Art/UI/button_grey";
  for (int i = 0; i < 3; ++i)
    if (auto* img = viewButtons[i] ? viewButtons[i]->node()->GetComponent<qe::Image>() : nullptr)
      img->sprite = i == view ? "Art/UI/button_orange" : "Art/UI/button_grey";
  if (meCaption) meCaption->text = "Your rank";
}

// The list must be emptied along with the nodes, since ShowPicture looks rows up in it by index
// and would otherwise reach destroyed ones.
void LeaderboardScreen::ClearRows() {
  for (qe::Node* r : rows_) scene()->Destroy(r);
  rows_.clear();
}

void LeaderboardScreen::Load() {
  // Each load takes a fresh number and its reply compares it. When the player switches tabs
  // quickly, only the reply to the last choice is shown, in whatever order they arrive.
  const int epoch = ++epoch_;
  ClearRows();
  // A null page makes Report give no rows while a load runs or after it has failed.
  page_ = nullptr;
  status_ = "loading";
  if (statusText) {
    statusText->text = "Loading...";
    statusText->node()->SetActive(true);
  }
  // Dashes replace the old rank and score at once, so figures of the previous board never stand
  // under the new tab.
  if (meRank) meRank->text = "-";
  if (meScore) meScore->text = "-";
  GameServicesClient::Get().LoadBoard(BoardId(board), ViewId(view), kRows, [this, epoch](bool ok, json page) {
    if (epoch != epoch_) return;
    if (!ok) {
      status_ = "failed";
      // The text node was switched on when loading began, so changing the words is enough.
      if (statusText) statusText->text = "Unable to load the leaderboard.\nPlease check your network and try again.";
      return;
    }
    Show(page);
  });
}

// Expects "entries" and "me" to be present, because reading a const json object by key does not
// create them. The page is copied, as Report reads it later.
void LeaderboardScreen::Show(const json& page) {
  page_ = page;
  const json& entries = page["entries"];
  status_ = entries.empty() ? "empty" : "shown";
  // The friends view with nobody but the player says why.
  const bool alone = view == 2 && entries.size() <= 1;
  if (statusText) {
    // The message also shows above a single row: in the friends view the player alone still gets a
    // hint on how to fill the list.
    statusText->node()->SetActive(entries.empty() || alone);
    const bool guest = BackendManager::Get().sessionToken().empty();
    if (alone)
      statusText->text = guest ? "Log in with the social network to see how your friends are doing."
                               : "None of your friends has a score here yet.\nInvite them to play!";
    else
      statusText->text = "No scores here yet.\nPlay to be the first!";
  }
  qe::Node* content = list ? list->content : nullptr;
  qe::Node* mine = nullptr;
  if (content && rowTemplate) {
    // The height is set before the scrolling below, which depends on it. Ten rows give 10 * 104 +
    // 4 = 1044, the 4 being a margin of 2 at each end.
    content->rect.sizeDelta = {0, float(entries.size()) * kRowHeight + 4};
    for (size_t i = 0; i < entries.size(); ++i) {
      qe::Node* row = scene()->Instantiate(rowTemplate, content);
      row->SetActive(true);
      // Positions run down from the content's top to each row's centre: the first is at -2 - 52 =
      // -54, the second at -158.
      row->rect.anchoredPosition = {0, -2 - float(i) * kRowHeight - kRowHeight / 2};
      FillRow(row, entries[i]);
      if (entries[i].value("me", false)) mine = row;
      // The row joins the list before its picture is asked for, because a picture already known is
      // drawn at once through the row's index.
      rows_.push_back(row);
      LoadPicture(rows_.size() - 1, entries[i]);
    }
    // Starts at the top, so a page without the player's row does not keep the scroll position of
    // the one before.
    list->SetVerticalNormalizedPosition(1);
    // Around me: the player's row in the middle; elsewhere only as far as it takes to show it.
    if (mine && view == 1) CentreOn(mine);
    else if (mine) list->ScrollIntoView(mine);
  }
  const json& me = page["me"];
  // A player with no entry on this board gets a dash for the rank but a score of 0.
  if (meRank) meRank->text = me.is_object() ? "#" + std::to_string(me.value("rank", 0)) : "-";
  const int64_t score = me.is_object() ? me.value("score", int64_t{0}) : 0;
  if (meScore)
    meScore->text = std::to_string(score) + (board == 0 ? (score == 1 ? " level" : " levels") : (score == 1 ? " win" : " wins"));
}

// Scrolls so the row sits in the middle of the list (or as near as the ends allow).
void LeaderboardScreen::CentreOn(qe::Node* row) {
  qe::Node* content = list->content;
  // Here view is the visible height, not the chosen view of the screen.
  const float view = list->node()->LocalRect().h, height = content->rect.sizeDelta.y;
  // Content that fits cannot scroll, and with equal heights the last line would divide by zero.
  if (height <= view) return;
  const float centre = -row->rect.anchoredPosition.y;  // from the content's top
  // With a view of 660 and 50 rows, the height is 5204. Row 30 has its centre at 3070, so the
  // offset is 3070 - 330 = 2740 and the position 1 - 2740 / 4544, about 0.40. The clamp holds the
  // first and last rows at the ends.
  const float offset = std::clamp(centre - view / 2, 0.f, height - view);
  list->SetVerticalNormalizedPosition(1 - offset / (height - view));
}

void LeaderboardScreen::FillRow(qe::Node* row, const json& e) {
  const int rank = e.value("rank", 0);
  const bool me = e.value("me", false);
  const std::string name = e.value("name", std::string());
  if (auto* bg = row->GetComponent<qe::Image>()) bg->color = me ? kMine : kRow;
  if (auto* medal = Part<qe::Image>(row, "medal")) {
    // Ranks 1 to 3 show a medal and later ones a number. An entry without a rank reads as 0 and
    // shows neither.
    medal->node()->SetActive(rank >= 1 && rank <= 3);
    if (rank >= 1 && rank <= 3) medal->sprite = kMedals[rank - 1];
  }
  if (auto* r = Part<qe::Text>(row, "rank")) {
    r->node()->SetActive(rank > 3);
    r->text = std::to_string(rank);
  }
  // A guest's avatar, or a social player's initial on a coloured badge.
  const int avatar = e.value("avatar", -1);
  const bool social = e.contains("socialId");
  qe::Node* badge = Child(row, "badge");
  if (auto* pic = Part<qe::Image>(row, "picture")) {
    // A social player never gets a guest avatar, even if the entry names one. A number outside the
    // sprite list also falls back to the badge.
    const bool hasAvatar = !social && avatar >= 0 && avatar < int(avatarSprites.size());
    pic->node()->SetActive(hasAvatar);
    if (hasAvatar) pic->sprite = avatarSprites[avatar];
    if (badge) {
      badge->SetActive(!hasAvatar);
      // The colour comes from the name's first byte, so a name keeps its colour on each board: "A"
      // is 65, and 65 % 6 = 5 picks the last one. An empty name takes the first.
      if (auto* disc = badge->GetComponent<qe::Image>())
        disc->color = qe::Color::Hex(kBadges[(name.empty() ? 0 : static_cast<unsigned char>(name[0])) % 6]);
      if (auto* letter = Part<qe::Text>(badge, "letter")) letter->text = FirstLetter(name);
    }
  }
  if (auto* n = Part<qe::Text>(row, "name")) n->text = (name.empty() ? std::string("Player") : name) + (me ? " (You)" : "");
  if (auto* s = Part<qe::Text>(row, "score")) s->text = std::to_string(e.value("score", 0));
}

// A social player's picture from the network replaces the initial once it has
// come (kept for the rest of the run); rows of an earlier page are left alone.
void LeaderboardScreen::LoadPicture(size_t index, const json& e) {
  if (!e.contains("socialId") || !e["socialId"].is_string()) return;
  const std::string id = e["socialId"].get<std::string>();
  auto known = pictures_.find(id);
  if (known != pictures_.end()) return ShowPicture(index, known->second);
  SocialClient& social = SocialClient::Get();
  const std::string url = social.PictureUrl(id, 128);
  // With no address for the picture, the initial stays.
  if (url.empty()) return;
  const int epoch = epoch_;
  // The callback holds its own copy of the flag and looks at it first, before any member. The row
  // is remembered by index and load number rather than by pointer, since rows are destroyed on
  // each load.
  social.Download(url, [this, alive = alive_, epoch, index, id](const std::string& png) {
    if (!*alive || png.empty()) return;
    const std::string file = SocialClient::SavePicture(id, png);
    if (file.empty()) return;
    // Remembered even when the page has changed, so the next row with this id gets its picture
    // without a download.
    pictures_[id] = "file:" + file;
    if (epoch == epoch_) ShowPicture(index, pictures_[id]);
  });
}

void LeaderboardScreen::ShowPicture(size_t index, const std::string& sprite) {
  if (index >= rows_.size()) return;
  qe::Node* row = rows_[index];
  if (auto* pic = Part<qe::Image>(row, "picture")) {
    pic->sprite = sprite;
    pic->node()->SetActive(true);
  }
  // The picture takes the place of the initial, so the badge must go.
  if (qe::Node* badge = Child(row, "badge")) badge->SetActive(false);
}

// Rows carry the same defaults as FillRow for absent fields, except that an empty name stays empty
// here.
json LeaderboardScreen::Report() const {
  json rows = json::array();
  if (page_.is_object())
    for (const json& e : page_["entries"])
      rows.push_back({{"rank", e.value("rank", 0)}, {"name", e.value("name", "")}, {"score", e.value("score", 0)},
                      {"me", e.value("me", false)}});
  return {{"board", BoardId(board)}, {"view", ViewId(view)}, {"status", status_}, {"rows", rows},
          {"me", page_.is_object() ? page_["me"] : json()}};
}
