#pragma once
// Wall times (ms) and draw calls of a run of frames, with the summary a
// benchmark prints: p50, p99, max, frames over 16.7 ms and mean draws. Frames
// may also carry the main thread's CPU time (ms), which a busy machine's
// preemptions do not inflate the way they do the wall times.
#include <string>
#include <vector>

class FrameStats {
 public:
  void Add(double ms, int draws, double cpuMs = -1) {
    ms_.push_back(ms);
    draws_.push_back(draws);
    if (cpuMs >= 0) cpu_.push_back(cpuMs);
  }
  void Append(const FrameStats& other) {
    ms_.insert(ms_.end(), other.ms_.begin(), other.ms_.end());
    draws_.insert(draws_.end(), other.draws_.begin(), other.draws_.end());
    cpu_.insert(cpu_.end(), other.cpu_.begin(), other.cpu_.end());
  }
  void Reset() {
    ms_.clear();
    draws_.clear();
    cpu_.clear();
  }
  bool empty() const { return ms_.empty(); }
  size_t size() const { return ms_.size(); }
  double Percentile(double q) const;
  double Max() const;
  double MeanDraws() const;
  int Over(double ms) const;
  // "p50 x ms  p99 y ms  max z ms  >16.7ms n  draws d  (N frames)", then
  // "cpu p50 x  p99 y" when every frame has its CPU time.
  std::string Summary() const;

 private:
  std::vector<double> ms_;
  std::vector<int> draws_;
  std::vector<double> cpu_;
};
