/*
 * Applies one gain to the whole buffer: enough to reach the loudness target, or less if the peak
 * would pass the ceiling.
 */
#include "Loudness.h"

#include <algorithm>

#include "AudioBuffer.h"

void Loudness::Normalise(AudioBuffer& buffer, double targetRms, double window, double ceiling) {
  const double rms = buffer.LoudestRms(window);
  const double peak = buffer.Peak();
  if (rms <= 0.0 || peak <= 0.0) return;  // silence stays silence
  const double gain = std::min(targetRms / rms, ceiling / peak);
  buffer.Scale(gain);
}
