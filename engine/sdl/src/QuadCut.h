#pragma once
// The part of a scaled, axis-aligned copy that lies inside the output, as a
// whole-texel source span and the window span that shows it, one axis at a time.
//
// SDL's software renderer stretches a scaled copy that reaches past its surface
// into a scratch surface of the copy's whole size before clipping it (to keep
// the proportions), so a picture three windows wide costs three windows of
// stretching. Drawing only the cut keeps that to the visible part. The cut keeps
// at least one texel beyond each visible edge (the stretch clamps at a span's
// edge texels, so those pixels must fall outside), and among the next few
// texels picks the edge whose window position lies closest to a whole pixel,
// since SDL places copies on whole pixels: each pixel then samples the picture
// where the whole copy would have, to within a small fraction of a texel.
namespace qe {

struct QuadCut {
  int texel0 = 0, texel1 = 0;  // source span [texel0, texel1)
  int pixel0 = 0, pixel1 = 0;  // window span [pixel0, pixel1) it is stretched over

  // The copy spans window pixels [d0, d1) (whole numbers) showing texels
  // [s0, s1) (whole numbers); [lo, hi) is what the output shows. When the span
  // does not reach past [lo, hi) the cut is the whole copy.
  static QuadCut Axis(float d0, float d1, int s0, int s1, float lo, float hi);
};

}  // namespace qe
