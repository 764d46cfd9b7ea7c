/*
 * Walks the chunks of a RIFF/WAVE stream and works out how long the sound lasts without reading
 * samples. ReadWavHeader collects the format, the data size and any frame count in whatever order
 * they come, and Validate turns them into seconds at the end. On failure the reason goes out
 * through Fail and no header is returned.
 */
#include "WavHeader.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace qe {

namespace {

// The top byte is widened first because shifting 0x80 or more by 24 does not fit an int.
uint32_t Le32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
uint16_t Le16(const unsigned char* p) { return uint16_t(p[0] | p[1] << 8); }

bool Fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}

bool ReadFmt(std::istream& in, uint32_t size, WavHeader& h, std::string* error) {
  if (size < 16) return Fail(error, "format chunk too short");
  std::array<unsigned char, 16> b{};
  if (!in.read(reinterpret_cast<char*>(b.data()), 16)) return Fail(error, "format chunk cut short");
  h.format = Le16(&b[0]);
  h.channels = Le16(&b[2]);
  h.sampleRate = int(Le32(&b[4]));
  h.byteRate = Le32(&b[8]);
  h.blockAlign = Le16(&b[12]);
  h.bitsPerSample = Le16(&b[14]);
  in.seekg(size - 16, std::ios::cur);
  return true;
}

bool Validate(WavHeader& h, std::string* error) {
  if (h.channels <= 0 || h.sampleRate <= 0) return Fail(error, "format has no channels or no sample rate");
  // A missing block size is rebuilt from whole bytes per sample: 2 channels of 12 bits give 2 *
  // ((12 + 7) / 8) = 4.
  if (h.blockAlign <= 0) h.blockAlign = h.channels * ((h.bitsPerSample + 7) / 8);
  bool linear = h.format == 1 || h.format == 3 || h.format == 0xFFFE;
  if (linear && h.blockAlign > 0) {
    // The integer division drops a partial last frame: 176403 bytes in blocks of 4 are 44100
    // frames, one second at 44100 Hz.
    h.seconds = double(h.dataBytes / uint64_t(h.blockAlign)) / h.sampleRate;
  } else if (h.factFrames >= 0) {
    h.seconds = double(h.factFrames) / h.sampleRate;
  } else if (h.byteRate > 0) {
    // The last resort, as the byte rate of a compressed format may be just an average.
    h.seconds = double(h.dataBytes) / h.byteRate;
  } else {
    return Fail(error, "cannot tell the length of this encoding");
  }
  return true;
}

}  // namespace

bool LooksLikeRiff(std::istream& in) {
  char id[4] = {};
  in.read(id, 4);
  bool riff = in.gcount() == 4 && std::memcmp(id, "RIFF", 4) == 0;
  // A short read leaves the stream failed, and seekg would then do nothing.
  in.clear();
  in.seekg(0);
  return riff;
}

std::optional<WavHeader> ReadWavHeader(std::istream& in, uint64_t fileBytes, std::string* error) {
  unsigned char head[12];
  if (!in.read(reinterpret_cast<char*>(head), 12) || std::memcmp(head, "RIFF", 4) != 0 ||
      std::memcmp(head + 8, "WAVE", 4) != 0) {
    Fail(error, "not a RIFF/WAVE file");
    return std::nullopt;
  }
  WavHeader h;
  bool haveFmt = false, haveData = false;
  unsigned char chunk[8];
  while (in.read(reinterpret_cast<char*>(chunk), 8)) {
    uint32_t size = Le32(chunk + 4);
    uint64_t start = uint64_t(in.tellg());
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (!ReadFmt(in, size, h, error)) return std::nullopt;
      haveFmt = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      // A claimed size of 0xFFFFFFFF in a file of 1044 bytes with data starting at 44 becomes
      // 1000.
      h.dataBytes = std::min<uint64_t>(size, fileBytes > start ? fileBytes - start : 0);
      haveData = true;
    } else if (std::memcmp(chunk, "fact", 4) == 0 && size >= 4) {
      unsigned char f[4];
      if (in.read(reinterpret_cast<char*>(f), 4)) h.factFrames = Le32(f);
    }
    // These formats get their length from the data size alone. Others read on, since the frame
    // count may follow the data.
    if (haveFmt && haveData && (h.format == 1 || h.format == 3 || h.format == 0xFFFE)) break;
    in.clear();
    // Counted from the chunk's start, so it does not matter how much was read above: 5 bytes
    // starting at 20 put the next chunk at 26.
    in.seekg(std::streamoff(start + size + (size & 1)));  // chunks are padded to even sizes
    if (start + size >= fileBytes) break;
  }
  if (!haveFmt) Fail(error, "no format chunk");
  else if (!haveData) Fail(error, "no data chunk");
  if (!haveFmt || !haveData || !Validate(h, error)) return std::nullopt;
  return h;
}

}  // namespace qe
