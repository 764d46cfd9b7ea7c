#include "puzzle/BoardLayout.h"

#include <algorithm>
#include <cmath>

#include "engine/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/LayoutGroup.h"
#include "puzzle/GameMnager.h"

namespace {

constexpr float kMargin = 40;       // from the window's side edges
constexpr float kButtonColumn = 200;  // the hint buttons' column (the hint rests at 1.2 x 140)
constexpr float kGap = 50;           // between the pool and the button column
constexpr float kMaxPool = 1340;
constexpr float kPoolTop = -480;     // the pool's top edge, below the answer row
// The pool card's rim and lip (Art/UI/panel sliced at border scale 1): its
// visible face lies this far inside its rectangle.
constexpr float kFaceSide = 16;
constexpr float kFaceTop = 12;
constexpr float kFaceBottom = 20;
constexpr float kRowGapMin = 20;  // between the answer row and a tall pool
constexpr float kCellGap = 12;
constexpr float kMaxCell = 152;
constexpr float kAnswerY = -370;
constexpr int kWideColumns = 8;

}  // namespace

namespace {
int Rows(int tiles) { return tiles > 16 ? 3 : 2; }
}  // namespace

float BoardLayout::PoolHeight(float cell, float gap, int rows) {
  return rows * cell + (rows - 1) * gap + kFaceTop + kFaceBottom + 2 * kPoolMargin;
}

void BoardLayout::SizePool(GameMnager& gm, int rows, float margin) {
  auto* grid = gm.optionsContainer->GetComponent<qe::GridLayoutGroup>();
  const float block = rows * grid->cellSize.y + (rows - 1) * grid->spacing.y;
  gm.optionsRect->rect.sizeDelta.y = block + kFaceTop + kFaceBottom + 2 * margin;
  // The grid centres its columns across the face and hangs its rows from the
  // container's top: the container is the rows' block, centred on the face.
  gm.optionsContainer->rect.sizeDelta = {gm.optionsRect->rect.sizeDelta.x - 2 * kFaceSide, block};
  gm.optionsContainer->rect.anchoredPosition = {0, (kFaceBottom - kFaceTop) / 2};
}

int BoardLayout::PoolColumns(int tiles) {
  if (tiles <= 0) return kWideColumns;
  return std::clamp(int(std::ceil(tiles / float(Rows(tiles)))), 1, kWideColumns);
}

void BoardLayout::FitPool(GameMnager& gm, int tiles) {
  auto* grid = gm.optionsContainer ? gm.optionsContainer->GetComponent<qe::GridLayoutGroup>() : nullptr;
  if (!grid || !gm.optionsRect) return;
  grid->columns = PoolColumns(tiles);
  SizePool(gm, Rows(tiles), kPoolMargin);
}

void BoardLayout::FitPortraitPool(GameMnager& gm, int tiles) {
  auto* grid = gm.optionsContainer ? gm.optionsContainer->GetComponent<qe::GridLayoutGroup>() : nullptr;
  if (!grid || !gm.optionsRect || !gm.answerRect || !gm.buttonsRect || !gm.buttonsRect->parent()) return;
  const int columns = std::max(1, grid->columns);
  const int rows = std::max(1, (tiles + columns - 1) / columns);
  grid->spacing.y = grid->spacing.x;
  // The same margin round the rows as beside the columns.
  const float width = gm.optionsRect->rect.sizeDelta.x;
  const float block = columns * grid->cellSize.x + (columns - 1) * grid->spacing.x;
  SizePool(gm, rows, std::clamp((width - 2 * kFaceSide - block) / 2, 8.f, 30.f));

  // The card and the answer row hang from the board's top; the hint row stands
  // on the panel's bottom edge, which is the board's too. The card is centred
  // between the two rows, and never closer than kRowGapMin to the answer row.
  const float answerBottom = gm.answerRectOrginal.y - gm.answerRect->rect.sizeDelta.y / 2 * gm.answerRect->rect.scale.y;
  const float panel = gm.buttonsRect->parent()->LocalRect().h;
  const float hintTop = -(panel - gm.buttonsRectOrginal.y - gm.buttonsRect->rect.sizeDelta.y / 2);
  const float half = gm.optionsRect->rect.sizeDelta.y / 2 * gm.optionsRect->rect.scale.y;
  gm.optionsRect->rect.anchoredPosition.y = std::min((answerBottom + hintTop) / 2, answerBottom - kRowGapMin - half);
  gm.optionsRectOrginal = gm.optionsRect->rect.anchoredPosition;
}

bool BoardLayout::Apply(GameMnager& gm, qe::Vec2 canvas) {
  if (canvas.y <= 0 || canvas.x / canvas.y < kWideAspect) return false;
  if (!gm.optionsRect || !gm.optionsContainer || !gm.answerRect || !gm.answerContainer ||
      !gm.textRect || !gm.buttonsRect || !gm.mButtonPanelRef)
    return false;
  qe::Node* column = gm.textRect->parent();
  auto* grid = gm.optionsContainer->GetComponent<qe::GridLayoutGroup>();
  if (!column || !grid) return false;

  // The pool and the button column are centred together; the question and the
  // answer row stand centred over the pool.
  const float pool = std::min(kMaxPool, canvas.x - 2 * kMargin - kGap - kButtonColumn);
  const float shift = -(kGap + kButtonColumn) / 2;
  column->rect.sizeDelta.x = pool;
  column->rect.anchoredPosition.x = shift;

  gm.textRect->rect.sizeDelta.x = std::min(pool, 1000.f);  // long questions keep one line
  gm.answerRect->rect.anchoredPosition.y = kAnswerY;
  gm.optionsRect->rect.sizeDelta.x = pool;
  gm.answerRect->rect.sizeDelta.x = std::min(pool, 1100.f);
  gm.answerContainer->rect.sizeDelta.x = gm.answerRect->rect.sizeDelta.x;

  // The pool hangs from its top edge, so that its height can follow the rows
  // of each level (FitPool) without moving it.
  const float byWidth = (pool - 2 * (kFaceSide + kPoolMargin) - (kWideColumns - 1) * kCellGap) / kWideColumns;
  const float cell = std::min(kMaxCell, byWidth);
  grid->cellSize = {cell, cell};
  grid->spacing = {kCellGap, kCellGap};
  grid->columns = kWideColumns;
  gm.optionsRect->rect.pivot = {0.5f, 1};
  gm.optionsRect->rect.anchoredPosition.y = kPoolTop;
  FitPool(gm, 16);

  // The hint buttons: a column right of the pool, centred on a pool of two rows
  // (most levels).
  const float twoRows = PoolHeight(cell, kCellGap, 2);
  qe::Node* buttons = gm.buttonsRect;
  buttons->rect.anchorMin = buttons->rect.anchorMax = {0.5f, 1};
  buttons->rect.anchoredPosition = {shift + pool / 2 + kGap + kButtonColumn / 2, kPoolTop - twoRows / 2};
  buttons->rect.sizeDelta = {kButtonColumn, twoRows};
  qe::Node* row = gm.mButtonPanelRef;
  if (auto* h = row->GetComponent<qe::HorizontalLayoutGroup>()) h->SetEnabled(false);
  row->rect.anchoredPosition = {0, 0};
  row->rect.sizeDelta = {kButtonColumn, twoRows};
  row->AddComponent<qe::VerticalLayoutGroup>()->spacing = 34;
  return true;
}
