#pragma once
// The result screen's rules that need no scene: the time text, the stars a
// level adds to its stage, the solo-levels key, and when a stage counts as
// finished for the stage achievements.
#include <array>
#include <string>

#include "progress/Global.h"

namespace GameOverRules {

using Counters = std::array<int, Global::MAX_STAGES>;

// Minutes (at least two digits) and seconds of the time taken: 75.4 -> "01:15".
std::string FormatTime(float seconds);
// "Time Taken: " followed by FormatTime.
std::string TimeTakenText(float seconds);

// Stars the level adds to its stage's total. A retry adds only what it improved
// on the earlier attempt; a retry that does no better adds nothing (its level
// was already counted with more stars).
int StarsToAdd(int currentStars, int prevStars, bool retry);

// The stored key that marks a stage/level pair as counted: "Stage:2+Level15".
std::string LevelKey(int stage, int level);

// The solved level's number counted across all stages, from 1: the current
// stage's counter has already moved past it.
int OverallLevel(int stageNumber, int levelCounter);

// For the stage being played a stage counts as finished only at the moment its
// last level was solved (counter exactly 101); any other stage once its counter
// reached 100. Finished counts only when every stage before it is finished too.
bool CheckAvailableforAchivement(const Counters& levelNumber, int currentStage, int stage);
// Every stage below presentStage has a counter of at least 100; true for 0.
bool CheckPreviousUnlocked(const Counters& levelNumber, int presentStage);

}  // namespace GameOverRules
