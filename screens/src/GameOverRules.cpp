/*
 * Pure helpers that turn play time, stars and level counters into display text, keys, a star gain
 * and yes/no answers. The achievement check builds on the check of the stages before it.
 */
#include "screens/GameOverRules.h"

#include <cmath>
#include <cstdio>

namespace GameOverRules {

std::string FormatTime(float seconds) {
  // Negative times count as zero and the fraction is dropped, so 125.7 becomes 125, which splits
  // into 2 and 5 and prints as "02:05".
  double whole = std::floor(std::max(0.0f, seconds));
  long long minutes = (long long)std::floor(whole / 60);
  long long secs = (long long)whole % 60;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02lld:%02lld", minutes, secs);
  return buf;
}

std::string TimeTakenText(float seconds) { return "Time Taken: " + FormatTime(seconds); }

int StarsToAdd(int currentStars, int prevStars, bool retry) {
  if (!retry) return currentStars;
  // A retry earns only what it adds over the earlier result: 3 stars after 1 give 2, and a worse
  // run gives 0 rather than a negative number.
  return currentStars > prevStars ? currentStars - prevStars : 0;
}

std::string LevelKey(int stage, int level) {
  return "Stage:" + std::to_string(stage) + "+Level" + std::to_string(level);
}

int OverallLevel(int stageNumber, int levelCounter) {
  return stageNumber * Global::MAXLEVELS_FOR_STAGE + levelCounter - 1;
}

bool CheckPreviousUnlocked(const Counters& levelNumber, int presentStage) {
  for (int i = 0; i < presentStage && i < Global::MAX_STAGES; ++i)
    if (levelNumber[i] < Global::MAXLEVELS_FOR_STAGE) return false;
  return true;
}

bool CheckAvailableforAchivement(const Counters& levelNumber, int currentStage, int stage) {
  if (stage < 0 || stage >= Global::MAX_STAGES) return false;
  int counter = levelNumber[stage];
  // The stage in play must stand exactly one past its last level, while another stage passes from
  // its last level on.
  bool finished = stage == currentStage ? counter == Global::MAXLEVELS_FOR_STAGE + 1
                                        : counter >= Global::MAXLEVELS_FOR_STAGE;
  return finished && CheckPreviousUnlocked(levelNumber, stage);
}

}  // namespace GameOverRules
