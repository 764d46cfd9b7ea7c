#pragma once

class AudioBuffer;

// An echo that bounces between the channels. Like Reverb it runs twice over a looped
// buffer so that echoes of the last notes sound at the start of the loop.
class PingPongDelay {
 public:
  // Returns the wet signal only.
  static AudioBuffer Process(const AudioBuffer& in, double delaySeconds, double feedback);
};
