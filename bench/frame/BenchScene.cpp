/*
 * Builds a fixed load of 500 nodes and 50 endlessly looping tweens under the scene's root. The
 * constructor runs the builders in order, and each node they make goes through Add, which counts
 * it; the cards and then the sparkles use that count to fill whatever room the fixed parts leave.
 * Tweens start last because they look up the board, the cards and their children by name and
 * index. The root itself is not counted.
 */
#include "BenchScene.h"

#include <stdexcept>

#include "Blinker.h"
#include "Ticker.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Collider2D.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Text.h"

namespace {
// Nodes in one card: panel, title, icon, body, inner panel, row, 3 x (item, label).
constexpr int kCardNodes = 12;
// Indexed with a literal % 6 in BuildBoard and BuildCard, so a shorter list would be read past its
// end.
constexpr const char* kEmojis[] = {"black_cat", "deaf_man", "flag_liberia", "children_crossing",
                                   "face_with_spiral_eyes", "1st_place_medal"};

qe::Vec2 At(float x, float y) { return {x, y}; }
}  // namespace

BenchScene::BenchScene(qe::Scene& scene) : scene_(scene) {
  qe::Node* root = scene.root();
  root->AddComponent<qe::EventSystem>();
  AddImage(root, "Background", "Art/Backgrounds/game0")->rect.Stretch();
  BuildHeader(root);
  BuildBoard(root);
  BuildAnswerRow(root);
  BuildCards(root);
  while (nodes_ < kNodes) AddImage(root, "Sparkle", "Art/UI/arrow")->rect.sizeDelta = {24, 24};
  StartTweens();
  // Catches an edit that breaks the totals, such as fixed parts growing past 500 nodes or a tween
  // loop changing without kTweens.
  if (nodes_ != kNodes || tweens_ != kTweens)
    throw std::logic_error("bench scene is not the size it says");
}

// The one place that counts nodes. A child added to a parent directly would be missed, and the
// constructor would then add a sparkle too many.
qe::Node* BenchScene::Add(qe::Node* parent, const std::string& name) {
  ++nodes_;
  return parent->AddChild(name);
}

qe::Node* BenchScene::AddImage(qe::Node* parent, const std::string& name, const std::string& sprite) {
  qe::Node* n = Add(parent, name);
  n->AddComponent<qe::Image>()->sprite = sprite;
  return n;
}

qe::Node* BenchScene::AddText(qe::Node* parent, const std::string& name, const std::string& text) {
  qe::Node* n = Add(parent, name);
  auto* t = n->AddComponent<qe::Text>();
  t->text = text;
  t->fontSize = 28;
  n->rect.Stretch();
  return n;
}

void BenchScene::BuildHeader(qe::Node* root) {
  qe::Node* header = AddImage(root, "Header", "Art/UI/button_grey");
  header->rect.sizeDelta = {700, 100};
  header->rect.anchoredPosition = At(0, 580);
  // Five buttons of 120 with four gaps of 12 take 648 of the header's 700.
  header->AddComponent<qe::HorizontalLayoutGroup>()->spacing = 12;
  header->AddComponent<Ticker>();
  for (int i = 0; i < 5; ++i) {
    qe::Node* b = AddImage(header, "Button" + std::to_string(i), "Art/UI/button_blue");
    b->AddComponent<qe::Button>()->AddListener([] {});
    b->AddComponent<qe::LayoutElement>()->preferredWidth = 120;
    AddText(b, "Label", i == 0 ? "<size=20>Coins</size> 120" : "Hint");
  }
}

void BenchScene::BuildBoard(qe::Node* root) {
  qe::Node* board = AddImage(root, "Board", "Art/UI/answer_row_normal");
  board->rect.sizeDelta = {680, 460};
  board->rect.anchoredPosition = At(0, -300);
  auto* grid = board->AddComponent<qe::GridLayoutGroup>();
  // 24 tiles in 6 columns make 4 rows, 650 x 430 with the gaps, which fits the 680 x 460 board.
  grid->cellSize = {100, 100};
  grid->spacing = {10, 10};
  grid->columns = 6;
  board->AddComponent<Ticker>();
  for (int i = 0; i < kTiles; ++i) {
    qe::Node* tile = AddImage(board, "Tile" + std::to_string(i), "Art/UI/button_green");
    tile->SetTag("Emoji");
    tile->AddComponent<qe::Collider2D>();
    qe::Node* emoji = Add(tile, "Emoji");
    emoji->AddComponent<qe::RawImage>()->texture = std::string("EmojisNew/") + kEmojis[i % 6];
    emoji->rect.sizeDelta = {80, 80};
    // Tiles 0 to 23 get the letters A to X; more than 26 tiles would run past Z.
    AddText(tile, "Letter", std::string(1, char('A' + i)));
  }
}

void BenchScene::BuildAnswerRow(qe::Node* root) {
  qe::Node* row = Add(root, "Answer");
  row->rect.sizeDelta = {700, 90};
  row->rect.anchoredPosition = At(0, 0);
  row->AddComponent<qe::HorizontalLayoutGroup>()->spacing = 6;
  for (int i = 0; i < 12; ++i) {
    qe::Node* slot = AddImage(row, "Slot" + std::to_string(i), "Art/UI/answer_slot_normal");
    auto* le = slot->AddComponent<qe::LayoutElement>();
    le->preferredWidth = 52;
    le->preferredHeight = 80;
    // Slots 0, 3, 6 and 9 show a question mark; the others keep a text node with an empty string.
    AddText(slot, "Letter", i % 3 ? "" : "?");
  }
}

void BenchScene::BuildCards(qe::Node* root) {
  qe::Node* cards = Add(root, "Cards");
  cards->rect.Stretch();
  // Background, header, board, answer row and this holder make 1 + 11 + 73 + 25 + 1 = 111 nodes,
  // so 32 cards of 12 bring the count to 495 and a 33rd would pass 500. The constructor's sparkles
  // make up the last 5.
  for (int i = 0; nodes_ + kCardNodes <= kNodes; ++i) BuildCard(cards, i);
}

// Must add exactly kCardNodes nodes, because BuildCards tests for room with that number before
// each call.
void BenchScene::BuildCard(qe::Node* parent, int index) {
  qe::Node* card = AddImage(parent, "Card" + std::to_string(index), "Art/UI/button_grey");
  card->rect.sizeDelta = {340, 70};
  // Two columns, with a new row every second card: card 5 sits at (180, 420). Rows are 40 apart
  // and cards 70 high, so neighbouring rows overlap.
  card->rect.anchoredPosition = At(index % 2 ? 180.f : -180.f, 500.f - 40.f * float(index / 2));
  card->AddComponent<Ticker>();
  if (index % 10 == 0) card->AddComponent<Blinker>();
  AddText(card, "Title", "Stage " + std::to_string(index + 1));
  AddImage(card, "Icon", std::string("EmojisNew/") + kEmojis[index % 6])->rect.sizeDelta = {48, 48};
  qe::Node* body = AddImage(card, "Body", "");
  body->rect.Stretch();
  qe::Node* inner = AddImage(body, "Inner", "");
  inner->rect.Stretch();
  qe::Node* row = Add(inner, "Row");
  row->rect.Stretch();
  if (index % 4 == 0) row->AddComponent<qe::HorizontalLayoutGroup>()->spacing = 4;
  for (int k = 0; k < 3; ++k) {
    qe::Node* item = AddImage(row, "Star" + std::to_string(k), "Art/UI/arrow");
    item->rect.sizeDelta = {30, 30};
    AddText(item, "Count", std::to_string(k));
  }
}

// Relies on the build order: the board's children are only its tiles, so child(i) is tile i, and
// at least 16 cards must exist for the icon loop.
void BenchScene::StartTweens() {
  qe::TweenManager& tw = scene_.tweens();
  qe::Node* board = scene_.Find("Board");
  qe::Node* cards = scene_.Find("Cards");
  for (int i = 0; i < 16; ++i, ++tweens_)
    tw.Scale(board->child(i), {1.1f, 1.1f}, 0.6f).SetEase(qe::Ease::InOutSine)
        .SetLoops(-1, qe::LoopType::PingPong);
  for (int i = 0; i < 16; ++i, ++tweens_) {
    qe::Node* icon = cards->child(i)->Find("Icon");
    // Durations run from 0.8 to 1.55, so the icons drift out of step with one another.
    tw.Move(icon, {40, 10}, 0.8f + 0.05f * float(i)).SetEase(qe::Ease::OutBack)
        .SetLoops(-1, qe::LoopType::PingPong);
  }
  for (int i = 0; i < 18; ++i, ++tweens_) {
    // Cards 0 to 8 tint their title and cards 9 to 17 their body; the modulo matters only with
    // fewer than 18 cards.
    qe::Node* title = cards->child(i % cards->childCount())->Find(i < 9 ? "Title" : "Body");
    tw.Color(title, qe::Color::Hex(0xFF8800), 1.2f).SetLoops(-1, qe::LoopType::PingPong);
  }
}
