#pragma once
// The board's arrangement on a wide window: the same parts as the portrait
// board (question, answer row, pool, hint buttons) set out across the width.
// The answer row stays on top, the pool becomes a wider grid of larger cells
// and the hint buttons stand in a column at its right. Applied once, before the
// puzzle controller takes the parts' resting positions for its entry animation.
#include "engine/Math.h"

class GameMnager;

class BoardLayout {
 public:
  // Below this width-to-height ratio the portrait column fits and stays.
  static constexpr float kWideAspect = 1.2f;

  // Rearranges gm's board for a canvas of the given size; false (and nothing
  // changed) when the canvas is not wide enough for it.
  static bool Apply(GameMnager& gm, qe::Vec2 canvas);

  // Pool columns on the wide board for a pool of `tiles`: two even rows up to
  // 16 tiles, three above.
  static int PoolColumns(int tiles);
  // Sizes the wide board's pool for a level of `tiles` (its columns and the
  // height of its rows); called as the level starts, before the entry animation.
  static void FitPool(GameMnager& gm, int tiles);

  // Sizes the portrait board's pool card to the rows of a pool of `tiles` and
  // centres it between the answer row and the hint row, so that no empty card
  // shows under a short pool. Sets optionsRectOrginal: called before the entry
  // animation moves the card to it.
  static void FitPortraitPool(GameMnager& gm, int tiles);

  // Margin between the pool card's visible face and its grid of cells.
  static constexpr float kPoolMargin = 22;

 private:
  static float PoolHeight(float cell, float gap, int rows);
  // Gives the pool card the height of `rows` rows and lays its grid container
  // over the card's face (the sliced card's rim and lip are uneven).
  static void SizePool(GameMnager& gm, int rows, float margin);
};
