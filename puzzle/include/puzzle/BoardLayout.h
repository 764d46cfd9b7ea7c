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
  // height of its rows); called as the level's pool is built.
  static void FitPool(GameMnager& gm, int tiles);

 private:
  static float PoolHeight(float cell, int rows);
};
