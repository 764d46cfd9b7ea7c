#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "Color.h"

// The look of one stage (or one menu screen): its colours and the emoji that stand for
// its theme. `icon` holds the 1-3 motifs of the stage picture, biggest first;
// `scatter` the motifs sprinkled faintly over its background.
struct StageTheme {
  std::string title;
  Color top;
  Color bottom;
  std::vector<std::uint32_t> icon;
  std::vector<std::uint32_t> scatter;
  bool dark = false;  // a dark background: motifs are drawn lighter

  static constexpr int kStages = 14;
  static const std::vector<StageTheme>& Stages();
  static StageTheme Menu();
  static StageTheme StageMenu();
  static StageTheme Multiplayer();
  static StageTheme MultiplayerGame();
};
