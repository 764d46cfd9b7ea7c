/*
 * Turns a linear progress from 0 to 1 into an eased one, using the curves of the tweeny library.
 * Evaluate settles both ends itself and picks the curve for what lies between.
 */
#include "engine/Ease.h"

#include <cstdint>  // the library header needs it first
#include <tweeny/easing.h>

namespace qe {

namespace {
template <class E>
float Run(const E& e, float t) {
  // Run from 0 to 1, the curve yields the eased fraction itself, which the caller can apply to a
  // range of its own.
  return e.run(t, 0.f, 1.f);
}
}  // namespace

float Evaluate(Ease ease, float t) {
  using namespace tweeny;
  // Both ends are returned exactly, without asking the curve, so that a finished movement lands on
  // its target with no rounding error. Progress outside the range is held at the nearer end.
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  switch (ease) {
    case Ease::Linear: return Run(easing::linear, t);
    // In curves start slowly, Out curves end slowly and InOut curves do both: at 0.5 the three
    // quadratic ones give 0.25, 0.75 and 0.5.
    case Ease::InQuad: return Run(easing::quadraticIn, t);
    case Ease::OutQuad: return Run(easing::quadraticOut, t);
    case Ease::InOutQuad: return Run(easing::quadraticInOut, t);
    case Ease::InCubic: return Run(easing::cubicIn, t);
    case Ease::OutCubic: return Run(easing::cubicOut, t);
    case Ease::InOutCubic: return Run(easing::cubicInOut, t);
    case Ease::InQuart: return Run(easing::quarticIn, t);
    case Ease::OutQuart: return Run(easing::quarticOut, t);
    case Ease::InOutQuart: return Run(easing::quarticInOut, t);
    case Ease::InSine: return Run(easing::sinusoidalIn, t);
    case Ease::OutSine: return Run(easing::sinusoidalOut, t);
    case Ease::InOutSine: return Run(easing::sinusoidalInOut, t);
    case Ease::InExpo: return Run(easing::exponentialIn, t);
    case Ease::OutExpo: return Run(easing::exponentialOut, t);
    case Ease::InOutExpo: return Run(easing::exponentialInOut, t);
    case Ease::InCirc: return Run(easing::circularIn, t);
    case Ease::OutCirc: return Run(easing::circularOut, t);
    case Ease::InOutCirc: return Run(easing::circularInOut, t);
    // The Back and Elastic curves leave the range from 0 to 1 on their way, so callers must not
    // count on a bounded result.
    case Ease::InBack: return Run(easing::backIn, t);
    case Ease::OutBack: return Run(easing::backOut, t);
    case Ease::InOutBack: return Run(easing::backInOut, t);
    case Ease::InElastic: return Run(easing::elasticIn, t);
    case Ease::OutElastic: return Run(easing::elasticOut, t);
    case Ease::InOutElastic: return Run(easing::elasticInOut, t);
    case Ease::InBounce: return Run(easing::bounceIn, t);
    case Ease::OutBounce: return Run(easing::bounceOut, t);
    case Ease::InOutBounce: return Run(easing::bounceInOut, t);
  }
  // Reached for a value outside the enumerators, which is eased linearly.
  return t;
}

}  // namespace qe
