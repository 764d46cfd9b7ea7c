// The SDL_mixer device on SDL's dummy audio driver (no sound card needed): it
// opens, loads and plays a generated WAV, and falls back to silence when no
// device opens.
#include "engine/sdl/SdlAudioDevice.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/AudioChannel.h"
#include "engine/AudioClip.h"
#include "engine/AudioListener.h"
#include "engine/Log.h"

using namespace qe;
namespace fs = std::filesystem;

namespace {

// Low byte first, the order WAV files use whatever the host's own: 22050 is 0x5622 and goes out as
// 0x22, 0x56. Put32 keeps the same order by writing its low half first.
void Put16(std::ofstream& o, uint16_t v) { o.put(char(v & 255)).put(char(v >> 8)); }
void Put32(std::ofstream& o, uint32_t v) { Put16(o, uint16_t(v & 0xFFFF)); Put16(o, uint16_t(v >> 16)); }

// A 440 Hz square wave, mono 16-bit at 22050 Hz.
fs::path WriteTone(double seconds, const std::string& name = "tone") {
  fs::path file = fs::temp_directory_path() / ("quibbly-sdl-" + name + "-" + std::to_string(getpid()) + ".wav");
  // The fraction of a frame is dropped; 0.3 s gives 6615 frames, which is 0.3 s exactly, so the
  // length can be compared as a double.
  uint32_t frames = uint32_t(seconds * 22050);
  std::ofstream o(file, std::ios::binary);
  o << "RIFF";
  // The RIFF size counts what follows it: 4 bytes of "WAVE", 24 of the format chunk, 8 of the data
  // header, then 2 per frame. For 0.3 s that is 36 + 13230 = 13266.
  Put32(o, 36 + frames * 2);
  o << "WAVEfmt ";
  // In order: chunk size, PCM, one channel, frames per second, bytes per second, bytes per frame,
  // bits per sample. The rates and sizes must agree with the 2-byte frames written below.
  Put32(o, 16); Put16(o, 1); Put16(o, 1); Put32(o, 22050); Put32(o, 22050 * 2); Put16(o, 2); Put16(o, 16);
  o << "data";
  Put32(o, frames * 2);
  // The sign flips every 25 frames, so a cycle takes 50 and 22050 / 50 gives 441 cycles a second.
  // The cast keeps the two's complement bits of -8000.
  for (uint32_t i = 0; i < frames; ++i) Put16(o, uint16_t((i / 25) % 2 ? 8000 : -8000));
  return file;
}

struct SdlAudio : ::testing::Test {
  // Set before each test body, since SDL reads the driver name when audio is opened; overwriting
  // also undoes the name the fallback test leaves behind.
  void SetUp() override { setenv("SDL_AUDIODRIVER", "dummy", 1); }
  void TearDown() override { AudioDevice::Install(nullptr); }
};

TEST_F(SdlAudio, OpensLoadsAndPlaysAGeneratedWav) {
  AudioDevice::Install(SdlAudioDevice::Open());
  ASSERT_EQ(AudioDevice::Current().name(), "SDL_mixer");
  fs::path file = WriteTone(0.3);
  std::string error;
  AudioClip clip = AudioClip::FromFile(file, "tone", &error);
  ASSERT_TRUE(clip.valid()) << error;
  EXPECT_DOUBLE_EQ(clip.length(), 0.3);
  EXPECT_NEAR(AudioDevice::Current().ClipSeconds(clip.DeviceHandle()), 0.3, 0.01)
      << "the mixer's own measure agrees after conversion to 44100 Hz stereo";

  std::vector<std::unique_ptr<AudioChannel>> channels;
  for (int i = 0; i < 9; ++i) {  // more than the game's eight
    channels.push_back(std::make_unique<AudioChannel>());
    channels.back()->clip = clip;
    // Only channel 0 loops, so it cannot run out before the pause and stop checks; channel 1 plays
    // once and is the one waited for at the end.
    channels.back()->loop = i == 0;
    channels.back()->Play();
    EXPECT_TRUE(channels.back()->isPlaying()) << "channel " << i;
  }
  channels[0]->SetVolume(0.5f);
  AudioListener::SetPause(true);
  AudioListener::SetPause(false);
  channels[0]->Pause();
  EXPECT_TRUE(channels[0]->isPaused());
  channels[0]->UnPause();
  channels[0]->Stop();
  EXPECT_FALSE(channels[0]->isPlaying());
  // The wait is bounded, so a clip that never ends fails the check below instead of hanging the
  // run.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (channels[1]->isPlaying() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(channels[1]->isPlaying()) << "a one-shot ends by itself";
  channels.clear();
  fs::remove(file);
}

// Music-length clips stream as the mixer's one music; a second one playing at
// the same time on another channel is decoded and plays beside it.
TEST_F(SdlAudio, LongClipsStreamAndASecondOnePlaysBeside) {
  AudioDevice::Install(SdlAudioDevice::Open());
  ASSERT_EQ(AudioDevice::Current().name(), "SDL_mixer");
  fs::path first = WriteTone(12, "long1"), second = WriteTone(11, "long2");
  std::string error;
  AudioClip a = AudioClip::FromFile(first, "long1", &error), b = AudioClip::FromFile(second, "long2", &error);
  ASSERT_TRUE(a.valid() && b.valid()) << error;
  EXPECT_DOUBLE_EQ(AudioDevice::Current().ClipSeconds(a.DeviceHandle()), 12);
  AudioChannel music, other;
  music.clip = a;
  music.loop = true;
  music.Play();
  EXPECT_TRUE(music.isPlaying());
  other.clip = b;
  other.Play();
  EXPECT_TRUE(other.isPlaying());
  EXPECT_TRUE(music.isPlaying()) << "the stream plays on";
  music.Pause();
  EXPECT_TRUE(music.isPaused()) << "a paused stream is still on its channel";
  music.UnPause();
  // Playback runs in real time, so some must pass before the position can exceed 0.02 s.
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  EXPECT_GT(music.time(), 0.02);
  music.Stop();
  EXPECT_FALSE(music.isPlaying());
  EXPECT_TRUE(other.isPlaying());
  // The stream is free again: the next long clip streams, on any channel.
  other.Stop();
  other.clip = a;
  other.Play();
  EXPECT_TRUE(other.isPlaying());
  other.Stop();
  fs::remove(first);
  fs::remove(second);
}

TEST_F(SdlAudio, FallsBackToSilenceAndSaysSoOnce) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  int warnings = 0;
  // The listener holds a reference to the local count, so it is removed before the test returns.
  // It stays on across both opens: the second fallback must add no warning.
  int id = AddLogListener([&](LogLevel level, std::string_view) { warnings += level >= LogLevel::Warning; });
  auto first = SdlAudioDevice::Open();
  auto second = SdlAudioDevice::Open();
  RemoveLogListener(id);
  EXPECT_EQ(first->name(), "silent");
  EXPECT_EQ(second->name(), "silent");
  EXPECT_EQ(warnings, 1);
}

}  // namespace
