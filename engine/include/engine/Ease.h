#pragma once
// Easing curves for tweens, evaluated with the tweeny library's easing functions.
namespace qe {

enum class Ease {
  Linear,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart,
  InSine, OutSine, InOutSine,
  InExpo, OutExpo, InOutExpo,
  InCirc, OutCirc, InOutCirc,
  InBack, OutBack, InOutBack,
  InElastic, OutElastic, InOutElastic,
  InBounce, OutBounce, InOutBounce,
};

// Eased progress for t in [0, 1]; 0 maps to 0 and 1 to 1.
float Evaluate(Ease ease, float t);

}  // namespace qe
