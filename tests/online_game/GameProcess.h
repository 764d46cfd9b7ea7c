#pragma once
// The real game as a child process: `quibbly --headless --script -` with its
// own data folder, fed one command at a time through a pipe and answering
// queries with one JSON line each. Stopped by its own pid.
#include <sys/types.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

class GameProcess {
 public:
  struct Options {
    std::string dataDir;           // created when missing
    std::string server;            // --server URL; empty: none given
    nlohmann::json prefs;          // --prefs; null: none
    std::string socialToken;       // written to social.json; empty: a guest
    double realtime = 4;           // --realtime=SPEED
    std::vector<std::string> args; // more options
  };

  explicit GameProcess(Options options);
  ~GameProcess();
  GameProcess(const GameProcess&) = delete;
  GameProcess& operator=(const GameProcess&) = delete;

  // A command with no output (click, wait, set …).
  void Do(const std::string& line);
  // A query (state, prefs, node T): its JSON line; null when the game ended.
  nlohmann::json Query(const std::string& line, double seconds = 30);
  nlohmann::json State() { return Query("state"); }
  // `await PATH OP VALUE SECONDS`; false (with the game's reason) on a timeout.
  bool Await(const std::string& path, const std::string& op, const std::string& value, double seconds,
             std::string* why = nullptr);
  // Taps the level's answer into the slots (the answer read from the level file).
  void SolveLevel();
  // From the main menu: opens the stage's next level, waits for its board and
  // solves it. False (with the reason) when a step did not come.
  bool PlayStageLevel(int stage, std::string* why);
  // `quit` and the exit status.
  int Quit();
  std::string log() const;
  bool running() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }

 private:
  bool ReadLine(std::string& line, double seconds);
  Options options_;
  pid_t pid_ = -1;
  int in_ = -1, out_ = -1;
  std::string buffer_;
  std::string logPath_;
};
