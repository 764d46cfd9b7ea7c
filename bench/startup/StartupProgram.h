#pragma once
// One program under timing: a label, its command line, and the wall times of
// its runs, whole process and to its first present. "{data}" in an argument
// becomes a fresh empty folder for each run, removed afterwards, so every run of
// the game is a first launch. The first present is what the program writes to
// the file named by QUIBBLY_FIRST_FRAME_FILE (the monotonic clock in ns); a
// program that writes none (headless) has no first-frame figure.
#include <string>
#include <vector>

class StartupProgram {
 public:
  StartupProgram(std::string label, std::vector<std::string> argv)
      : label_(std::move(label)), argv_(std::move(argv)) {}

  const std::string& label() const { return label_; }
  struct Times {
    double wall = -1;        // ms from start to exit; negative when the run failed
    double firstFrame = -1;  // ms from start to the first present; negative: none
  };
  // Starts the program and waits for it.
  Times RunOnce() const;
  void Record(Times t) {
    ms_.push_back(t.wall);
    if (t.firstFrame >= 0) firstMs_.push_back(t.firstFrame);
  }
  // Percentile (0..1) of the recorded runs, nearest rank (NaN when none).
  double Percentile(double q) const { return Percentile(ms_, q); }
  double FirstFramePercentile(double q) const { return Percentile(firstMs_, q); }

 private:
  std::vector<std::string> ArgumentsFor(const std::string& dataDir) const;
  std::string label_;
  std::vector<std::string> argv_;
  static double Percentile(const std::vector<double>& ms, double q);
  std::vector<double> ms_, firstMs_;
};
