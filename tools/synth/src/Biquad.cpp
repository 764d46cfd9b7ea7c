/*
 * Turns a frequency and a q into the coefficients of second-order filters, with the cosine and
 * alpha terms shared by all three shapes.
 */
#include "Biquad.h"

#include <algorithm>
#include <cmath>

namespace {
struct Terms {
  double cosw, alpha;
};
Terms Prepare(double f, double q, int sampleRate) {
  // The clamp keeps the frequency below half the sample rate, where the sine and so alpha would
  // fall to zero.
  const double w = 6.283185307179586 * std::clamp(f, 10.0, 0.49 * sampleRate) / sampleRate;
  return {std::cos(w), std::sin(w) / (2.0 * q)};
}
}  // namespace

Biquad Biquad::LowPass(double cutoff, double q, int sampleRate) {
  const auto [c, a] = Prepare(cutoff, q, sampleRate);
  return Biquad((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + a, -2 * c, 1 - a);
}

Biquad Biquad::HighPass(double cutoff, double q, int sampleRate) {
  const auto [c, a] = Prepare(cutoff, q, sampleRate);
  return Biquad((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + a, -2 * c, 1 - a);
}

Biquad Biquad::BandPass(double centre, double q, int sampleRate) {
  const auto [c, a] = Prepare(centre, q, sampleRate);
  return Biquad(a, 0, -a, 1 + a, -2 * c, 1 - a);
}
