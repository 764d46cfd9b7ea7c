#include "Envelope.h"

#include <algorithm>
#include <cmath>

double Envelope::Held(double t) const {
  if (t < attack_) return t / attack_;
  const double d = t - attack_;
  if (decay_ <= 0.0) return sustain_;
  // Exponential approach to the sustain level: sounds natural and never overshoots.
  return sustain_ + (1.0 - sustain_) * std::exp(-4.0 * d / decay_);
}

double Envelope::At(double t, double held) const {
  if (t < 0.0) return 0.0;
  if (t < held) return Held(t);
  const double r = t - held;
  if (r >= release_) return 0.0;
  const double start = Held(held);
  // Cosine-shaped release reaches exactly zero at the end: no click.
  return start * 0.5 * (1.0 + std::cos(3.14159265358979 * std::clamp(r / release_, 0.0, 1.0)));
}
