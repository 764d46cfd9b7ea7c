/*
 * Writes tiny buffers with WavWriter, reads the files back as raw bytes and checks header fields
 * and samples at their fixed offsets. The fixture supplies a folder for the files, and the helpers
 * load a file and decode its little-endian numbers. They do no bounds checks, so a test must
 * confirm the file size before it decodes anything.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "AudioBuffer.h"
#include "WavWriter.h"

namespace {

std::vector<unsigned char> ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::uint32_t U32(const std::vector<unsigned char>& d, std::size_t at) {
  // The top byte is widened to unsigned first: as a plain int, a value of 128 or more would be
  // shifted into the sign bit.
  return d[at] | d[at + 1] << 8 | d[at + 2] << 16 | std::uint32_t(d[at + 3]) << 24;
}
// The cast restores the sign: bytes 01 80 join to 32769 and read as -32767.
std::int16_t S16(const std::vector<unsigned char>& d, std::size_t at) {
  return static_cast<std::int16_t>(d[at] | d[at + 1] << 8);
}

class WavWriterTest : public testing::Test {
 protected:
  // One folder per process and test: ctest runs the tests side by side.
  std::filesystem::path dir_ =
      std::filesystem::temp_directory_path() /
      ("quibbly-wav-" + std::to_string(::getpid()) + "-" +
       ::testing::UnitTest::GetInstance()->current_test_info()->name());
  void SetUp() override { std::filesystem::create_directories(dir_); }
  void TearDown() override { std::filesystem::remove_all(dir_); }
};

TEST_F(WavWriterTest, WritesPcmHeaderAndClampedSamples) {
  struct Case {
    int channels;
  } cases[] = {{1}, {2}};
  for (const auto& c : cases) {
    AudioBuffer b(3, 22050);
    b.Left(0) = 0.5f, b.Right(0) = -0.5f;
    b.Left(1) = 2.0f, b.Right(1) = -3.0f;  // out of range: clamped, not wrapped
    std::string error;
    const auto path = dir_ / "t.wav";
    ASSERT_TRUE(WavWriter::Write(path.string(), b, c.channels, error)) << error;
    const auto d = ReadAll(path);
    // A 44-byte header, then three frames of two bytes per channel: 50 bytes for mono, 56 for
    // stereo.
    ASSERT_EQ(d.size(), 44u + 3 * 2 * c.channels);
    EXPECT_EQ(std::memcmp(d.data(), "RIFF", 4), 0);
    EXPECT_EQ(std::memcmp(d.data() + 8, "WAVEfmt ", 8), 0);
    EXPECT_EQ(d[22], c.channels);
    EXPECT_EQ(U32(d, 24), 22050u);
    EXPECT_EQ(d[34], 16);  // bits per sample
    EXPECT_EQ(U32(d, 40), 3u * 2 * c.channels);
    const std::size_t frame = 2 * c.channels;
    // 0.5 * 32767 is 16383.5, rounded up. The mono case expects the same value, so mono takes the
    // left channel; averaging 0.5 and -0.5 would give 0.
    EXPECT_EQ(S16(d, 44), 16384);
    EXPECT_EQ(S16(d, 44 + frame), 32767);
    if (c.channels == 2) {
      // The scale is symmetric: -3.0 is clamped to -1.0 and becomes -32767, not -32768.
      EXPECT_EQ(S16(d, 44 + frame + 2), -32767);
    }
  }
}

TEST_F(WavWriterTest, ReportsAFolderThatCannotBeWritten) {
  AudioBuffer b(1, 44100);
  std::string error;
  // The "missing" folder is never created, so the writer must fail rather than create it, and its
  // message must contain the path.
  EXPECT_FALSE(WavWriter::Write((dir_ / "missing" / "x.wav").string(), b, 1, error));
  EXPECT_NE(error.find("missing"), std::string::npos);
}

}  // namespace
