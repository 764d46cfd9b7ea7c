#pragma once
// The screens bench/frames measures. Each scenario starts the game afresh,
// drives it to its screen (those frames are the "enter" phase, whose slowest
// frame is the new screen's first), then runs the measured phase.
#include <string>
#include <vector>

#include "BenchGame.h"

struct FrameScenario {
  std::string name;
  // Drives the game; calls game.StartPhase() where the measured part begins and
  // returns false when the game did not get there.
  bool (*run)(BenchGame& game, FrameStats& enter);
};

const std::vector<FrameScenario>& FrameScenarios();
// The stored settings every scenario starts from.
const std::map<std::string, int>& LateLevelPrefs();
