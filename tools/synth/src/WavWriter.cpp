/*
 * Serialises an audio buffer as a 44-byte header plus interleaved 16-bit samples, built in memory
 * and then written in one call. The header carries the sizes, so they are computed from the frame
 * count before any sample is converted. The Put helpers append to one vector, which makes their
 * call order the file layout.
 */
#include "WavWriter.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <vector>

#include "AudioBuffer.h"

namespace {

void Put16(std::vector<char>& out, std::uint16_t v) {
  // Low byte first whatever the host's byte order, as RIFF requires.
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8));
}

void Put32(std::vector<char>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void PutTag(std::vector<char>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

std::int16_t ToPcm(float s) {
  // Scaling by 32767 keeps +1.0 within int16; -1.0 becomes -32767.
  const double v = std::clamp(static_cast<double>(s), -1.0, 1.0) * 32767.0;
  return static_cast<std::int16_t>(std::lround(v));
}

}  // namespace

bool WavWriter::Write(const std::string& path, const AudioBuffer& buffer, int channels,
                      std::string& error) {
  const auto frames = static_cast<std::uint32_t>(buffer.Frames());
  const std::uint32_t dataBytes = frames * channels * 2;
  const auto rate = static_cast<std::uint32_t>(buffer.SampleRate());
  std::vector<char> out;
  out.reserve(44 + dataBytes);
  PutTag(out, "RIFF");
  // Counts everything after this field: the 44-byte header less 8 bytes for the tag and this size.
  Put32(out, 36 + dataBytes);
  PutTag(out, "WAVE");
  PutTag(out, "fmt ");
  Put32(out, 16);
  Put16(out, 1);  // PCM
  Put16(out, static_cast<std::uint16_t>(channels));
  Put32(out, rate);
  // Bytes per second: 44100 Hz in stereo gives 176400.
  Put32(out, rate * channels * 2);
  Put16(out, static_cast<std::uint16_t>(channels * 2));
  Put16(out, 16);
  PutTag(out, "data");
  Put32(out, dataBytes);
  for (std::uint32_t i = 0; i < frames; ++i) {
    Put16(out, static_cast<std::uint16_t>(ToPcm(buffer.Left(i))));
    if (channels == 2) Put16(out, static_cast<std::uint16_t>(ToPcm(buffer.Right(i))));
  }
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) {
    error = "cannot open " + path + " for writing: " + std::strerror(errno);
    return false;
  }
  file.write(out.data(), static_cast<std::streamsize>(out.size()));
  if (!file) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}
