/*
 * Shows the achievements as rows, each painted as earned or locked from the flags that
 * LeaderboardManager holds. The catalogue fixes the order: row i of the scene shows entry i.
 * Enabling the node registers the back action, lays the card out and paints from the flags at
 * hand, then asks the services for newer ones and paints again when they answer. OnEnable and
 * OnDisable share a counter that makes answers to an earlier showing fall away. Update repeats the
 * layout when the canvas size changes.
 */
#include "screens/AchievementScreen.h"

#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "services/LeaderboardManager.h"
#include "shell/MenuManager.h"
#include "shell/SoundManager.h"

AchievementScreen* AchievementScreen::instance = nullptr;

namespace {

using LM = LeaderboardManager;

const qe::Color kEarned = qe::Color::Hex(0xFFF1C2);
const qe::Color kLocked = qe::Color::Hex(0xE6E3EE);
const qe::Color kInk = qe::Color::Hex(0x4B3F9E);
const qe::Color kSoftInk = qe::Color::Hex(0x6A6196);
const qe::Color kGreyInk = qe::Color::Hex(0x8C88A0);

// A missing row, child or component gives null, so Refresh skips whatever the scene lacks.
template <class T>
T* Part(qe::Node* n, const char* name) {
  qe::Node* c = n ? n->Find(name) : nullptr;
  return c ? c->GetComponent<T>() : nullptr;
}

// An id that the manager does not list counts as not earned.
bool Earned(const std::string& id) {
  for (const auto& a : LeaderboardManager::Get().achievements())
    if (a.id == id) return a.completed;
  return false;
}

}  // namespace

// Built once, on the first call. Refresh pairs entries with rows by index, so a change of order
// here must match the order of the rows in the scene.
const std::vector<AchievementScreen::Info>& AchievementScreen::Catalogue() {
  static const std::vector<Info> all = {
      {LM::AchievementStage1Level10, "First Steps", "Complete 10 levels of Stage 1.", "EmojisNew/footprints"},
      {LM::AchievementStage1Complete, "Stage 1 Star", "Complete every level of Stage 1.", "EmojisNew/star"},
      {LM::AchievementStage2Complete, "Rising Star", "Complete Stages 1 and 2.", "EmojisNew/glowing_star"},
      {LM::AchievementStage10Complete, "Puzzle Master", "Complete Stages 1 to 10.", "EmojisNew/gem_stone"},
      {LM::AchievementStage14Complete, "Emoji Legend", "Complete all 14 stages.", "EmojisNew/crown"},
      {LM::AchievementMultiplayerWin1, "First Victory", "Win a Global Challenge match.", "EmojisNew/sports_medal"},
      {LM::AchievementMultiplayerWin10, "Contender", "Win 10 Global Challenge matches.", "EmojisNew/military_medal"},
      {LM::AchievementMultiplayerWin50, "Champion", "Win 50 Global Challenge matches.", "EmojisNew/trophy"},
      {LM::AchievementMultiplayerWin200, "Grand Champion", "Win 200 Global Challenge matches.",
       "EmojisNew/1st_place_medal"},
      {LM::AchievementMultiplayerStreak3, "On Fire", "Win 3 matches in a row, 5 or more levels each.",
       "EmojisNew/fire"},
  };
  return all;
}

void AchievementScreen::Awake() { instance = this; }

void AchievementScreen::OnDestroy() {
  // Cleared only while it still points here, so destroying an older screen does not drop a newer
  // one.
  if (instance == this) instance = nullptr;
}

void AchievementScreen::OnEnable() {
  // The back entry is keyed by the node. OnDisable pops it by the same key, so it goes whichever
  // way the screen is hidden.
  if (MenuManager::instance) MenuManager::instance->PushButton([this] { Close(); }, node());
  Layout(CanvasSize());
  Refresh();
  // The flags as the services hold them now (another device may have earned some).
  const int epoch = ++epoch_;
  LeaderboardManager::Get().RefreshAchievements([this, epoch] {
    if (epoch == epoch_) Refresh();
  });
}

void AchievementScreen::OnDisable() {
  // Drops a refresh still under way: an answer asked for at epoch 1 finds 2 here and paints
  // nothing.
  ++epoch_;
  if (MenuManager::instance) MenuManager::instance->PopButton(node());
}

void AchievementScreen::Update() {
  qe::Vec2 size = CanvasSize();
  if (size.x != laidOutFor_.x || size.y != laidOutFor_.y) Layout(size);
}

void AchievementScreen::Open() { node()->SetActive(true); }

// Only hides the node; OnDisable does the rest.
void AchievementScreen::Close() {
  if (SoundManager::instance) SoundManager::instance->PlayButtonSound();
  node()->SetActive(false);
}

qe::Vec2 AchievementScreen::CanvasSize() const {
  qe::Rect r = scene() ? scene()->root()->LocalRect() : qe::Rect{};
  // Without a scene, or while the root has no width, a portrait size stands in.
  return r.w > 0 ? qe::Vec2{r.w, r.h} : qe::Vec2{720, 1280};
}

// Portrait: one column of ten. Wide windows: two columns of five.
void AchievementScreen::Layout(qe::Vec2 canvas) {
  laidOutFor_ = canvas;
  // The height is tested first, so a zero height means portrait instead of a division by zero.
  // 1280 by 720 gives 1.78 and is wide; 720 by 1280 gives 0.56 and is not.
  const bool wide = canvas.y > 0 && canvas.x / canvas.y > 1.2f;
  if (card) card->rect.sizeDelta = wide ? qe::Vec2{1640, 960} : qe::Vec2{680, 1140};
  if (header) header->rect.anchoredPosition = {0, wide ? 400.f : 500.f};
  if (summary) summary->node()->rect.anchoredPosition = {0, wide ? 322.f : 420.f};
  for (size_t i = 0; i < rows.size(); ++i) {
    qe::Node* r = rows[i];
    if (wide) {
      // Two columns of five, each row drawn a quarter larger.
      const int col = int(i) / 5, line = int(i) % 5;
      r->rect.anchoredPosition = {col ? 395.f : -395.f, 200.f - line * 140.f};
      r->rect.sizeDelta = {616, 100};
      r->rect.scale = {1.25f, 1.25f};
    } else {
      // Row 0 sits at 330 and row 9 at 330 - 828 = -498; the step of 92 leaves 8 between rows 84
      // high. Size and scale are set back too, since the wide layout may have changed them.
      r->rect.anchoredPosition = {0, 330.f - float(i) * 92.f};
      r->rect.sizeDelta = {630, 84};
      r->rect.scale = {1, 1};
    }
  }
}

void AchievementScreen::Refresh() {
  int earned = 0;
  const auto& all = Catalogue();
  // The shorter list ends the loop, so a surplus row keeps its look from the scene.
  for (size_t i = 0; i < rows.size() && i < all.size(); ++i) {
    const bool done = Earned(all[i].id);
    earned += done;
    qe::Node* r = rows[i];
    if (auto* bg = r->GetComponent<qe::Image>()) bg->color = done ? kEarned : kLocked;
    if (auto* pic = Part<qe::Image>(r, "picture")) pic->color = done ? qe::Color::White() : qe::Color{1, 1, 1, 0.35f};
    if (auto* t = Part<qe::Text>(r, "title")) t->color = done ? kInk : kGreyInk;
    if (auto* t = Part<qe::Text>(r, "how")) t->color = done ? kSoftInk : kGreyInk;
    if (auto* state = Part<qe::Image>(r, "state")) state->sprite = done ? "EmojisNew/check_mark_button" : "EmojisNew/locked";
  }
  if (summary) summary->text = std::to_string(earned) + " of " + std::to_string(all.size()) + " earned";
}

nlohmann::json AchievementScreen::Report() const {
  nlohmann::json list = nlohmann::json::array();
  for (const Info& a : Catalogue()) list.push_back({{"id", a.id}, {"title", a.title}, {"earned", Earned(a.id)}});
  return {{"summary", summary ? summary->text : ""}, {"achievements", list}};
}
