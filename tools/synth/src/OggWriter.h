#pragma once
#include <string>

class AudioBuffer;

// Writes Ogg Vorbis files (variable bit rate). The stream keeps the exact
// sample count, so a looped track loops without a gap.
class OggWriter {
 public:
  // `channels` is 1 (the left channel is written) or 2; `quality` is Vorbis's
  // -0.1 .. 1 scale. Returns false with `error` set when the file cannot be
  // written or the encoder refuses the settings.
  static bool Write(const std::string& path, const AudioBuffer& buffer, int channels, float quality,
                    std::string& error);
};
