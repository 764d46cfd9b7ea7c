#pragma once
#include <array>
#include <cmath>

// Table sine with linear interpolation (error below -120 dB): the synthesiser calls
// sine many millions of times per track and the library sine dominated its run time.
class FastSine {
 public:
  static double Sin(double x) {
    const double u = x * (kSize / 6.283185307179586);
    long long k = static_cast<long long>(u);
    if (u < static_cast<double>(k)) --k;  // floor, also for negative phases
    const double frac = u - static_cast<double>(k);
    const int i = static_cast<int>(k & (kSize - 1));
    const auto& v = table_.values;
    return v[i] + (v[i + 1] - v[i]) * frac;
  }
  static double Cos(double x) { return Sin(x + 1.5707963267948966); }

 private:
  static constexpr int kSize = 4096;  // a power of two: the wrap is a mask
  struct Table {
    std::array<double, kSize + 1> values;
    Table() {
      for (int i = 0; i <= kSize; ++i) values[i] = std::sin(6.283185307179586 * i / kSize);
    }
  };
  static inline const Table table_{};
};
