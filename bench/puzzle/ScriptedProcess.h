#pragma once
// The game as a child process, `quibbly --headless --script -`, fed driver lines
// on its standard input and read for the JSON lines of its queries.
#include <sys/types.h>

#include <cstdio>
#include <string>
#include <vector>

class ScriptedProcess {
 public:
  explicit ScriptedProcess(const std::vector<std::string>& argv);
  ~ScriptedProcess();
  bool ok() const { return pid_ > 0; }
  void Send(const std::string& line);
  // The next JSON line the game prints (after a `state`); empty at its end.
  std::string ReadJsonLine();
  // Closes its input and waits; the exit code, or -1.
  int Wait();

 private:
  pid_t pid_ = -1;
  FILE* in_ = nullptr;
  FILE* out_ = nullptr;
};
