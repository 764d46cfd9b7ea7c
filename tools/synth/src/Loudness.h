#pragma once

class AudioBuffer;

// Brings clips to a common loudness so that no sound jumps out or gets lost, and
// keeps every peak below full scale so that nothing clips when written.
class Loudness {
 public:
  // Scales `buffer` so its loudest `window`-second stretch has RMS `targetRms`, then
  // lowers it further if a peak would exceed `ceiling`.
  static void Normalise(AudioBuffer& buffer, double targetRms, double window, double ceiling);
};
