#pragma once
#include <string>

class AudioBuffer;

// Writes 16-bit PCM RIFF/WAVE files.
class WavWriter {
 public:
  // `channels` is 1 (the left channel is written) or 2. Samples outside [-1, 1] are
  // clamped. Returns false with `error` set when the file cannot be written.
  static bool Write(const std::string& path, const AudioBuffer& buffer, int channels,
                    std::string& error);
};
