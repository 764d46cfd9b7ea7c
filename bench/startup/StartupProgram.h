#pragma once
// One program under timing: a label, its command line, and the wall times of
// its runs. "{data}" in an argument becomes a fresh empty folder for each run,
// removed afterwards, so every run of the game is a first launch.
#include <string>
#include <vector>

class StartupProgram {
 public:
  StartupProgram(std::string label, std::vector<std::string> argv)
      : label_(std::move(label)), argv_(std::move(argv)) {}

  const std::string& label() const { return label_; }
  // Starts the program, waits for it and returns its wall time in ms; a run that
  // fails to start or exits non-zero returns a negative value.
  double RunOnce() const;
  void Record(double ms) { ms_.push_back(ms); }
  // Percentile (0..1) of the recorded runs, nearest rank.
  double Percentile(double q) const;

 private:
  std::vector<std::string> ArgumentsFor(const std::string& dataDir) const;
  std::string label_;
  std::vector<std::string> argv_;
  std::vector<double> ms_;
};
