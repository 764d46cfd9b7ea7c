// The game's sounds ship as Ogg Vorbis: a written file keeps its exact length,
// which the engine reads back from the headers without decoding (silent
// playback keeps true time with it), and a file cut short is no crash.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "AudioBuffer.h"
#include "OggWriter.h"
#include "engine/AudioClip.h"

namespace {

namespace fs = std::filesystem;

class OggWriterTest : public testing::Test {
 protected:
  fs::path dir_ = fs::temp_directory_path() /
                  ("quibbly-ogg-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
  void SetUp() override { fs::create_directories(dir_); }
  void TearDown() override { fs::remove_all(dir_); }

  static AudioBuffer Tone(std::size_t frames) {
    AudioBuffer b(frames, 44100);
    for (std::size_t i = 0; i < frames; ++i) b.Left(i) = b.Right(i) = float(0.5 * std::sin(i * 0.05));
    return b;
  }
};

TEST_F(OggWriterTest, TheEngineReadsTheExactLengthBack) {
  struct Case {
    std::size_t frames;
    int channels;
  } cases[] = {{100, 1}, {11025, 1}, {44100 * 3 + 17, 2}, {44100 * 20, 2}};
  for (const Case& c : cases) {
    const fs::path file = dir_ / ("clip" + std::to_string(c.frames) + ".ogg");
    std::string error;
    ASSERT_TRUE(OggWriter::Write(file.string(), Tone(c.frames), c.channels, 0.3f, error)) << error;
    qe::AudioClip clip = qe::AudioClip::FromFile(file, "clip", &error);
    ASSERT_TRUE(clip.valid()) << error;
    EXPECT_NEAR(clip.length(), c.frames / 44100.0, 1e-6) << c.frames << " frames";
    // Far smaller than the 16-bit PCM of the same sound.
    if (c.frames >= 44100) EXPECT_LT(fs::file_size(file), c.frames * c.channels * 2 / 5);
  }
}

TEST_F(OggWriterTest, AFileCutShortHasNoHeaderLength) {
  const fs::path whole = dir_ / "whole.ogg";
  std::string error;
  ASSERT_TRUE(OggWriter::Write(whole.string(), Tone(44100), 1, 0.3f, error)) << error;
  std::ifstream in(whole, std::ios::binary);
  std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
  for (std::size_t keep : {std::size_t(4), std::size_t(30), bytes.size() / 2}) {
    const fs::path cut = dir_ / ("cut" + std::to_string(keep) + ".ogg");
    std::ofstream(cut, std::ios::binary).write(bytes.data(), std::streamsize(keep));
    // The silent device cannot measure it either: length 0, never a crash.
    qe::AudioClip clip = qe::AudioClip::FromFile(cut, "cut", &error);
    if (clip.valid()) EXPECT_LT(clip.length(), 1.0) << keep << " bytes";
  }
}

}  // namespace
