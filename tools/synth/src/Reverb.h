#pragma once

class AudioBuffer;

// A small room (parallel combs into series all-passes, per channel with different
// lengths for width). On a looped buffer it runs over the loop twice and keeps the
// second pass, so the tail at the end continues into the start.
class Reverb {
 public:
  // Returns the wet signal only.
  static AudioBuffer Process(const AudioBuffer& in, double roomSize, double damping);
};
