/*
 * Filters a signal one sample at a time, so a stream needs its own instance and its samples in
 * order.
 */
#pragma once

// Second-order filter (the usual audio cookbook designs). Holds its own state.
class Biquad {
 public:
  static Biquad LowPass(double cutoff, double q, int sampleRate);
  static Biquad HighPass(double cutoff, double q, int sampleRate);
  static Biquad BandPass(double centre, double q, int sampleRate);

  double Process(double x) {
    const double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
    x2_ = x1_;
    x1_ = x;
    y2_ = y1_;
    y1_ = y;
    return y;
  }

 private:
  // Dividing everything by a0 here lets Process leave that term out; a0 must not be zero.
  Biquad(double b0, double b1, double b2, double a0, double a1, double a2)
      : b0_(b0 / a0), b1_(b1 / a0), b2_(b2 / a0), a1_(a1 / a0), a2_(a2 / a0) {}

  double b0_, b1_, b2_, a1_, a2_;
  double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};
