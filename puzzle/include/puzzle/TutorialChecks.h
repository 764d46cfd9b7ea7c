#pragma once
// Which guided moment a level of single-player play opens with, and showing it:
// the demonstration panel on level 1 of the first stage, the free-hint box on
// level 2 until the hint button was once pressed, the free-solve box on level 3
// until the solve button was once pressed. Puzzle play runs it one second after
// the board is built, outside a match.
#include <string>

class GameMnager;

class TutorialChecks {
 public:
  enum class Show { None, Panel, HintBox, SolveBox };

  static Show Choose(int stage, int level, const std::string& gameType, bool hintUsed, bool solveUsed);
  // Reads the stage, its next level and the stored flags, and shows the result.
  static void Run(GameMnager& gm);

 private:
  static void ShowPanel(GameMnager& gm);
  static void ShowBox(GameMnager& gm, bool forHint);
};
