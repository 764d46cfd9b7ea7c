#pragma once
// Reads the header of a RIFF/WAVE file: the format chunk and the size of the data
// chunk, enough to know how long the sound lasts without decoding it.
#include <cstdint>
#include <istream>
#include <optional>
#include <string>

namespace qe {

struct WavHeader {
  int format = 0;  // 1 integer PCM, 3 float, 0xFFFE extensible, others compressed
  int channels = 0;
  int sampleRate = 0;
  int bitsPerSample = 0;
  int blockAlign = 0;
  uint32_t byteRate = 0;
  uint64_t dataBytes = 0;
  int64_t factFrames = -1;  // frame count of compressed formats, when given
  double seconds = 0;
};

// True when the stream starts like a RIFF file (the stream is left at its start).
bool LooksLikeRiff(std::istream& in);
// Parses from the stream's start. fileBytes bounds a data chunk that claims more
// than the file holds (a file cut short, or one written while streaming).
std::optional<WavHeader> ReadWavHeader(std::istream& in, uint64_t fileBytes, std::string* error);

}  // namespace qe
