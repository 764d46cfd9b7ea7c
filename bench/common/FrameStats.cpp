/*
 * Reduces the recorded frame times, draw counts and CPU times to percentiles, a maximum, a mean
 * and a one-line summary.
 */
#include "FrameStats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {
// Nearest-rank percentile, so the result is a real sample. With 4 samples, q 0.5 gives rank 2, the
// second smallest, and 0.99 rounds up to rank 4. The clamp lifts rank 0 to 1. Sorting works on a
// copy, so the recorded order stays.
double PercentileOf(std::vector<double> s, double q) {
  if (s.empty()) return NAN;
  std::sort(s.begin(), s.end());
  size_t rank = size_t(std::ceil(q * double(s.size())));
  return s[std::clamp<size_t>(rank, 1, s.size()) - 1];
}
}  // namespace

double FrameStats::Percentile(double q) const { return PercentileOf(ms_, q); }

double FrameStats::Max() const { return ms_.empty() ? NAN : *std::max_element(ms_.begin(), ms_.end()); }

double FrameStats::MeanDraws() const {
  double sum = 0;
  for (int d : draws_) sum += d;
  return draws_.empty() ? 0 : sum / double(draws_.size());
}

int FrameStats::Over(double ms) const {
  return int(std::count_if(ms_.begin(), ms_.end(), [ms](double v) { return v > ms; }));
}

std::string FrameStats::Summary() const {
  char buf[200];
  std::snprintf(buf, sizeof buf, "p50 %6.2f  p99 %6.2f  max %6.2f ms  >16.7ms %3d  draws %5.0f  (%zu frames)",
                Percentile(0.5), Percentile(0.99), Max(), Over(1000.0 / 60), MeanDraws(), ms_.size());
  std::string out = buf;
  // CPU figures appear just when there is one for each frame time.
  if (!cpu_.empty() && cpu_.size() == ms_.size()) {
    std::snprintf(buf, sizeof buf, "  cpu p50 %6.2f  p99 %6.2f", PercentileOf(cpu_, 0.5),
                  PercentileOf(cpu_, 0.99));
    out += buf;
  }
  return out;
}
