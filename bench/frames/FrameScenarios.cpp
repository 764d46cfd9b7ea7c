/*
 * Drives the game through scripted commands, one function per screen. Each scenario copies the
 * frames of its entering phase into enter, then starts a new phase whose frames stay in g.frames
 * for the caller. A false return means a step failed, and the caller then drops that run's frames.
 */
#include "FrameScenarios.h"

#include "engine/Node.h"

namespace {

// A late level of the first stage: a full pool on the board.
const std::map<std::string, int> kLateLevel{{"Level", 95}, {"stage0", 1}, {"stage1", 1},
                                            {"stage2", 1}, {"stage3", 1}, {"TotalSpinsLeft", 1},
                                            {"Coins", 500}};

// Starts the phase only after the menu has settled, so enter covers the stage click and the 3 s
// wait. The caller must start the next phase itself.
bool EnterBoard(BenchGame& g, FrameStats& enter) {
  if (!g.Do("wait 0.5") || !g.Do("click playButton") || !g.Do("wait 0.6")) return false;
  g.StartPhase();
  if (!g.Do("click stage:0") || !g.Do("wait 3")) return false;
  enter = g.frames;
  return true;
}

bool Board(BenchGame& g, FrameStats& enter) {
  if (!EnterBoard(g, enter)) return false;
  g.StartPhase();
  // A tap on a tile and a wrong answer's shake keep the board busy.
  return g.Do("click pool:0") && g.Do("wait 1") && g.Do("click pool:1") && g.Do("wait 3");
}

// Solving happens before the new phase starts, so the taps stay out of the measured frames.
bool Result(BenchGame& g, FrameStats& enter) {
  if (!EnterBoard(g, enter) || !g.SolveByTaps(0.6)) return false;
  g.StartPhase();
  return g.Do("wait 6");
}

bool StageListScroll(BenchGame& g, FrameStats& enter) {
  if (!g.Do("wait 0.5")) return false;
  g.StartPhase();
  if (!g.Do("click playButton") || !g.Do("wait 1")) return false;
  enter = g.frames;
  qe::Node* row = g.Find("stage:1");
  if (!row) return false;
  // Taken once, before any drag moves the list, so all four passes cover the same span.
  qe::Vec2 at = row->CanvasRect().Center();
  g.StartPhase();
  // Drags up and down the list, each released into a short fling.
  for (int pass = 0; pass < 4; ++pass) {
    float dir = pass % 2 == 0 ? 1.f : -1.f;
    // Starts 300 to one side of the centre; 30 moves of 20 end 300 on the other side, and the next
    // pass runs back.
    qe::Vec2 p = {at.x, at.y - dir * 300};
    if (!g.Do("press " + std::to_string(p.x) + " " + std::to_string(p.y))) return false;
    for (int i = 0; i < 30; ++i) {
      p.y += dir * 20;
      if (!g.Do("move " + std::to_string(p.x) + " " + std::to_string(p.y))) return false;
    }
    if (!g.Do("release " + std::to_string(p.x) + " " + std::to_string(p.y)) || !g.Do("wait 1"))
      return false;
  }
  return true;
}

bool WheelSpin(BenchGame& g, FrameStats& enter) {
  if (!g.Do("wait 0.5")) return false;
  g.StartPhase();
  if (!g.Do("click spinButton") || !g.Do("wait 1")) return false;
  enter = g.frames;
  g.StartPhase();
  return g.Do("click spinbutton") && g.Do("wait 5");
}

bool MainMenu(BenchGame& g, FrameStats& enter) {
  g.StartPhase();
  if (!g.Do("wait 0.5")) return false;
  enter = g.frames;
  g.StartPhase();
  return g.Do("wait 4");
}

}  // namespace

const std::vector<FrameScenario>& FrameScenarios() {
  // Built on the first call and kept, so the returned reference stays valid. The caller numbers
  // its screenshots by position here, so reordering renames them.
  static const std::vector<FrameScenario> all{
      {"board (level 95)", Board},
      {"result + coin flight", Result},
      {"stage list scroll", StageListScroll},
      {"wheel spinning", WheelSpin},
      {"main menu", MainMenu},
  };
  return all;
}

const std::map<std::string, int>& LateLevelPrefs() { return kLateLevel; }
