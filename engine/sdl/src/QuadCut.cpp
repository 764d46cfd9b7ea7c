#include "QuadCut.h"

#include <algorithm>
#include <cmath>

namespace qe {

namespace {

// Extra texels tried beyond the one-texel margin when looking for an edge that
// lands on a whole pixel, and the most window pixels they may add on a side.
constexpr int kEdgeTries = 32;
constexpr float kEdgePixels = 64;

// Window position of texel edge s in a copy of texels [s0, ...) from pixel d0,
// at `ppt` pixels per texel.
float PixelAt(int s, int s0, float d0, float ppt) { return d0 + float(s - s0) * ppt; }

// The texel edge at or beyond `from`, stepping by `step` (-1 leftwards, +1
// rightwards) without passing `limit`, whose window position is nearest a whole
// pixel.
int BestEdge(int from, int step, int limit, int s0, float d0, float ppt) {
  const int tries = std::min(kEdgeTries, int(kEdgePixels / ppt));
  int best = from;
  float bestOff = 1;
  for (int i = 0; i <= tries; ++i) {
    const int s = from + step * i;
    if ((step < 0 && s < limit) || (step > 0 && s > limit)) break;
    const float p = PixelAt(s, s0, d0, ppt);
    const float off = std::fabs(p - std::round(p));
    if (off < bestOff) {
      best = s;
      bestOff = off;
    }
  }
  return best;
}

}  // namespace

QuadCut QuadCut::Axis(float d0, float d1, int s0, int s1, float lo, float hi) {
  QuadCut whole{s0, s1, int(std::lround(d0)), int(std::lround(d1))};
  if (d1 <= d0 || s1 <= s0 || (d0 >= lo && d1 <= hi)) return whole;
  const float ppt = (d1 - d0) / float(s1 - s0);
  QuadCut cut = whole;
  if (d0 < lo) {
    // One texel short of the texel under the visible edge, then the best of the next few.
    const int first = int(std::floor(float(s0) + (lo - d0) / ppt)) - 1;
    if (first > s0) cut.texel0 = BestEdge(first, -1, s0, s0, d0, ppt);
  }
  if (d1 > hi) {
    const int last = int(std::ceil(float(s0) + (hi - d0) / ppt)) + 1;
    if (last < s1) cut.texel1 = BestEdge(last, +1, s1, s0, d0, ppt);
  }
  cut.pixel0 = int(std::lround(PixelAt(cut.texel0, s0, d0, ppt)));
  cut.pixel1 = int(std::lround(PixelAt(cut.texel1, s0, d0, ppt)));
  return cut;
}

}  // namespace qe
