#pragma once
#include <array>
#include <cmath>

// Table sine with linear interpolation (error below -120 dB): the synthesiser calls
// sine many millions of times per track and the library sine dominated its run time.
class FastSine {
 public:
  static double Sin(double x) {
    static const Table table;
    double u = x * (kSize / 6.283185307179586);
    u -= std::floor(u / kSize) * kSize;
    const int i = static_cast<int>(u);
    const double frac = u - i;
    return table.values[i] + (table.values[i + 1] - table.values[i]) * frac;
  }
  static double Cos(double x) { return Sin(x + 1.5707963267948966); }

 private:
  static constexpr int kSize = 4096;
  struct Table {
    std::array<double, kSize + 1> values;
    Table() {
      for (int i = 0; i <= kSize; ++i) values[i] = std::sin(6.283185307179586 * i / kSize);
    }
  };
};
