// Audio: clip lengths from WAV headers, silent channels that keep time, pauses,
// fades, the listener's volume and pause, and a device change while playing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/AudioChannel.h"
#include "engine/AudioClip.h"
#include "engine/AudioDevice.h"
#include "engine/AudioListener.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/SilentAudioDevice.h"

using namespace qe;
namespace fs = std::filesystem;

namespace {

// Writes WAV files byte by byte into a temporary folder, loads them as clips and plays them on a
// device that makes no sound but keeps time. The fixture installs that device globally and keeps a
// raw pointer to it, so tests can compare what a channel reports with what the device was told.
// Time moves only as the scene is stepped, except in the last test, which drives a device from a
// clock of its own. Teardown puts the global listener and device back for the next test.
constexpr double kFrame = 1.0 / 60;

// WAV numbers are little-endian. Writing the low byte first by hand gives the same file on any
// host: 8000, or 0x1F40, becomes 40 1F.
void Put16(std::string& s, uint16_t v) { s += char(v & 255); s += char(v >> 8); }
void Put32(std::string& s, uint32_t v) { Put16(s, uint16_t(v & 0xFFFF)); Put16(s, uint16_t(v >> 16)); }
// The default for claimed means "write the real size"; another value puts a false size in the
// header while the body stays as given.
std::string Chunk(const char* id, const std::string& body, uint32_t claimed = 0xFFFFFFFFu) {
  std::string s(id, 4);
  Put32(s, claimed == 0xFFFFFFFFu ? uint32_t(body.size()) : claimed);
  s += body;
  // Chunks start on even offsets, so an odd body gets a pad byte that the size leaves out: "abc"
  // claims 3 bytes and takes 4.
  if (body.size() % 2) s += '\0';
  return s;
}
std::string Fmt(uint16_t format, uint16_t channels, uint32_t rate, uint16_t bits, uint16_t extra = 0) {
  std::string f;
  // Bytes per frame: stereo at 32 bits gives 8. Mono at 4 bits gives 4 / 8, which integer division
  // makes 0, so that header's byte rate is 0 too and cannot supply a length.
  uint16_t align = uint16_t(channels * bits / 8);
  Put16(f, format); Put16(f, channels); Put32(f, rate); Put32(f, rate * align);
  Put16(f, align); Put16(f, bits);
  if (extra) { Put16(f, extra); f += std::string(extra, '\0'); }
  return Chunk("fmt ", f);
}
std::string Riff(const std::string& chunks) {
  std::string s = "RIFF";
  // The size covers what follows it: the 4 bytes of "WAVE" and the chunks, but not the 8 bytes
  // before.
  Put32(s, uint32_t(4 + chunks.size()));
  return s + "WAVE" + chunks;
}
// Mono 16-bit PCM at 8000 Hz lasting `seconds`.
std::string Wav(double seconds) {
  // The sample count is cut to a whole number before doubling, so a 16-bit sample is not split:
  // 0.25 s is 2000 samples, 4000 bytes.
  return Riff(Fmt(1, 1, 8000, 16) + Chunk("data", std::string(size_t(seconds * 8000) * 2, '\0')));
}

// A fresh resource folder, a silent device on the fixture's scene clock, and the
// listener back at full volume.
struct AudioFixture : ::testing::Test {
  Scene scene;
  // The process id and test name keep tests running side by side out of each other's folder. This
  // must stay above resources, which is built from it.
  fs::path root = fs::temp_directory_path() /
                  ("quibbly-audio-" + std::to_string(getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
  Resources resources{root};
  SilentAudioDevice* device = nullptr;

  void SetUp() override {
    fs::remove_all(root);
    fs::create_directories(root / "Sounds");
    auto silent = std::make_unique<SilentAudioDevice>();
    // The pointer is taken before the move, because Install takes ownership. It is good only until
    // another device is installed.
    device = silent.get();
    AudioDevice::Install(std::move(silent));
  }
  void TearDown() override {
    AudioListener::SetVolume(1);
    AudioListener::SetPause(false);
    AudioDevice::Install(nullptr);
    fs::remove_all(root);
  }
  void Write(const std::string& relative, const std::string& bytes) {
    std::ofstream(root / relative, std::ios::binary) << bytes;
  }
  // The file is written with its extension but loaded without it, as the loader adds it. A failed
  // load is reported here, yet the test goes on with the invalid clip.
  AudioClip Clip(const std::string& name, double seconds) {
    Write("Sounds/" + name + ".wav", Wav(seconds));
    std::string error;
    AudioClip clip = AudioClip::Load(resources, "Sounds/" + name, &error);
    EXPECT_TRUE(clip.valid()) << error;
    return clip;
  }
  AudioChannel* Channel(const AudioClip& clip, bool loop = false) {
    auto* c = scene.root()->AddChild("Channel")->AddComponent<AudioChannel>();
    c->clip = clip;
    c->loop = loop;
    return c;
  }
  void RunFor(double seconds) {
    for (int i = 0, n = int(seconds / kFrame + 0.5); i < n; ++i) scene.Step(kFrame);
  }
};

TEST_F(AudioFixture, WavLengthsComeFromTheHeader) {
  std::string pcm = std::string(8000 * 2, '\0');  // one second of mono 16-bit at 8000 Hz
  struct Case { const char* what; std::string bytes; double seconds; };
  // The stereo case holds 176400 bytes at 352800 bytes per second, so 0.5 s. The oversized data
  // chunk must be measured by the 16000 bytes really there, giving 1 s. The frame count is built
  // with an explicit length because its zero bytes would otherwise end the string early.
  const std::vector<Case> cases = {
      {"plain PCM", Wav(0.25), 0.25},
      {"stereo float at 44100 Hz", Riff(Fmt(3, 2, 44100, 32) + Chunk("data", std::string(44100 * 8 / 2, '\0'))), 0.5},
      {"extensible format, odd chunk before the data",
       Riff(Fmt(0xFFFE, 1, 8000, 16, 22) + Chunk("LIST", "abc") + Chunk("data", pcm)), 1.0},
      {"data size beyond the end of the file", Riff(Fmt(1, 1, 8000, 16) + Chunk("data", pcm, 0x7FFFFFFF)), 1.0},
      {"compressed with a frame count", Riff(Fmt(0x11, 1, 8000, 4) + Chunk("fact", std::string("\x40\x1f\0\0", 4)) + Chunk("data", "xx")), 1.0},
  };
  // Each case overwrites the same file, so the loader has to read it afresh and not answer from an
  // earlier load of that path.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write("Sounds/case.wav", c.bytes);
    std::string error;
    AudioClip clip = AudioClip::Load(resources, "Sounds/case", &error);
    ASSERT_TRUE(clip.valid()) << error;
    EXPECT_DOUBLE_EQ(clip.length(), c.seconds);
    EXPECT_EQ(clip.name(), "Sounds/case");
  }
}

TEST_F(AudioFixture, BrokenOrMissingClipsFailWithTheirPath) {
  struct Case { const char* what; std::string bytes; const char* reason; };
  const std::vector<Case> cases = {
      {"no data chunk", Riff(Fmt(1, 1, 8000, 16)), "no data chunk"},
      {"no format chunk", Riff(Chunk("data", "abcd")), "no format chunk"},
      {"zero sample rate", Riff(Fmt(1, 1, 0, 16) + Chunk("data", "ab")), "sample rate"},
      {"not RIFF at all", "ID3 something else", "not a RIFF/WAVE file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write("Sounds/bad.wav", c.bytes);
    // An error has to name both the clip and the reason, so that a log line alone is enough to
    // find the bad file.
    std::string error;
    EXPECT_FALSE(AudioClip::Load(resources, "Sounds/bad", &error).valid());
    EXPECT_NE(error.find("Sounds/bad"), std::string::npos) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
  std::string error;
  EXPECT_FALSE(AudioClip::Load(resources, "Sounds/none", &error).valid());
  EXPECT_NE(error.find("Sounds/none"), std::string::npos);

  AudioChannel* channel = Channel(AudioClip{});
  channel->Play();  // an empty clip is silence, not a crash
  EXPECT_FALSE(channel->isPlaying());
}

TEST_F(AudioFixture, AOneShotPlaysForItsLengthThenStops) {
  AudioChannel* channel = Channel(Clip("tick", 0.5));
  channel->Play();
  EXPECT_TRUE(channel->isPlaying());
  scene.clock().SetTimeScale(0);  // sound runs on real time, like the pause menu's music
  // The steps add up to 0.25, 0.45 and 0.55 s, on either side of the clip's 0.5 s. Once it ends,
  // time goes back to 0 and does not stay at the length.
  RunFor(0.25);
  EXPECT_NEAR(channel->time(), 0.25, 1e-6);
  RunFor(0.2);
  EXPECT_TRUE(channel->isPlaying());
  RunFor(0.1);
  EXPECT_FALSE(channel->isPlaying());
  EXPECT_EQ(channel->time(), 0);

  channel->Play();  // from the start again
  EXPECT_TRUE(channel->isPlaying());
  channel->Stop();
  EXPECT_FALSE(channel->isPlaying());
}

TEST_F(AudioFixture, ALoopPlaysOnUntilStopped) {
  AudioChannel* channel = Channel(Clip("music", 0.5), true);
  channel->Play();
  // 3.25 s is six passes of 0.5 s and 0.25 s into the seventh.
  RunFor(3.25);
  EXPECT_TRUE(channel->isPlaying());
  EXPECT_NEAR(channel->time(), 0.25, 1e-6) << "time is within the current pass";
}

TEST_F(AudioFixture, PausedTimeDoesNotCount) {
  AudioChannel* channel = Channel(Clip("tick", 0.5));
  channel->Play();
  RunFor(0.2);
  channel->Pause();
  EXPECT_FALSE(channel->isPlaying());
  EXPECT_TRUE(channel->isPaused());
  // The pause is twice the clip's length, so counting it would end the sound. Afterwards 0.2 +
  // 0.35 s passes 0.5 and ends it normally.
  RunFor(1.0);
  channel->UnPause();
  EXPECT_TRUE(channel->isPlaying());
  EXPECT_NEAR(channel->time(), 0.2, 1e-6);
  RunFor(0.35);
  EXPECT_FALSE(channel->isPlaying());
}

TEST_F(AudioFixture, FadesLandOnTheirTargetOnTime) {
  AudioChannel* channel = Channel(Clip("music", 1), true);
  channel->Play();
  // The fade is linear from full volume: halfway from 1 to 0.2 is 0.6. One frame changes it by
  // about 0.013, which the tolerance allows for, but the end must be exactly the target.
  channel->FadeTo(0.2f, 1.0);
  RunFor(0.5);
  EXPECT_NEAR(channel->volume(), 0.6f, 0.02f);
  EXPECT_NEAR(device->channelVolume(0), channel->volume(), 1e-6) << "the device hears the fade";
  RunFor(0.5);
  EXPECT_EQ(channel->volume(), 0.2f);
  EXPECT_FALSE(channel->isFading());

  channel->FadeOutAndStop(0.5);
  // After 0.4 s the fade is still running and audible; the last 0.1 s completes it and stops the
  // channel.
  RunFor(0.4);
  EXPECT_TRUE(channel->isPlaying());
  RunFor(0.1);
  EXPECT_FALSE(channel->isPlaying());
  EXPECT_EQ(channel->volume(), 0.2f) << "the next Play is heard at the old volume";

  channel->Play();
  channel->FadeTo(1, 2);
  // A fade left running would overwrite this 0.5 on the following frames.
  channel->SetVolume(0.5f);  // a set volume ends the fade
  RunFor(0.5);
  EXPECT_EQ(channel->volume(), 0.5f);
}

TEST_F(AudioFixture, TheListenerVolumeMultipliesAndItsPauseHoldsEverything) {
  AudioChannel* music = Channel(Clip("music", 1), true);
  AudioChannel* effect = Channel(Clip("tick", 0.5));
  music->SetVolume(0.5f);
  music->Play();
  // The change reaches music that is already playing, 0.5 x 0.4 = 0.2, and also the effect started
  // after it, 1 x 0.4. Device channels are numbered here in the order they first play.
  AudioListener::SetVolume(0.4f);
  effect->Play();
  EXPECT_FLOAT_EQ(device->channelVolume(0), 0.2f);
  EXPECT_FLOAT_EQ(device->channelVolume(1), 0.4f);
  AudioListener::SetVolume(0);
  EXPECT_EQ(device->channelVolume(0), 0);
  EXPECT_TRUE(music->isPlaying()) << "silence is not stopping";

  // The channel's own pause comes first, so lifting the listener's pause must not wake it: the two
  // are remembered separately.
  effect->Pause();
  AudioListener::SetPause(true);  // a full-screen ad
  EXPECT_TRUE(device->channelPaused(0));
  RunFor(2);
  AudioListener::SetPause(false);
  EXPECT_FALSE(device->channelPaused(0));
  EXPECT_TRUE(effect->isPaused()) << "paused on its own, it stays paused";
  EXPECT_NEAR(effect->time(), 0, 1e-6);
}

TEST_F(AudioFixture, ChannelsOwnTheirDeviceChannelAndStopWhenDeactivated) {
  AudioClip tick = Clip("tick", 0.5);
  AudioChannel* a = Channel(tick, true);
  AudioChannel* b = Channel(tick, true);
  a->Play();
  b->Play();
  EXPECT_EQ(device->channelsInUse(), 2);
  a->node()->SetActive(false);
  EXPECT_FALSE(a->isPlaying());
  EXPECT_TRUE(b->isPlaying());
  // Deactivating the first channel stopped it but kept its device channel; destroying the second
  // gives its one back, which leaves one in use.
  scene.DestroyImmediate(b->node());
  EXPECT_EQ(device->channelsInUse(), 1);
  EXPECT_FALSE(device->IsPlaying(1)) << "a destroyed channel does not play on";
}

TEST_F(AudioFixture, ANewDeviceTakesOverOnTheNextPlay) {
  AudioClip music = Clip("music", 1);
  AudioChannel* channel = Channel(music, true);
  channel->Play();
  auto replacement = std::make_unique<SilentAudioDevice>();
  SilentAudioDevice* next = replacement.get();
  // Installing destroys the old device, and the channel's clip was opened there. The next Play has
  // to open it again on the new one, hence the single open clip.
  AudioDevice::Install(std::move(replacement));
  EXPECT_FALSE(channel->isPlaying()) << "the old device went away with its sound";
  channel->Play();
  EXPECT_TRUE(channel->isPlaying());
  EXPECT_EQ(next->openClipCount(), 1);
}

TEST(SilentAudioDevice, KeepsTimeAcrossAClockThatStartsOver) {
  double source = 5;
  // The clock is a plain variable, so the test can make it jump in either direction.
  SilentAudioDevice device([&] { return source; });
  // The file only has to exist: its one byte is no WAV, and the length of 1 s is passed to
  // OpenClip directly.
  std::ofstream(fs::temp_directory_path() / "quibbly-silent.wav", std::ios::binary) << "x";
  int clip = device.OpenClip(fs::temp_directory_path() / "quibbly-silent.wav", 1.0, nullptr);
  device.Play(0, clip, false, 1);
  source = 5.5;
  EXPECT_NEAR(device.Elapsed(0), 0.5, 1e-9);
  source = 0;  // a new scene's clock
  // Asking while the clock reads 0 lets the device see the jump back. The 0.5 s already played is
  // kept and new time is added to it: 0.5 + 0.4 = 0.9.
  EXPECT_TRUE(device.IsPlaying(0));
  source = 0.4;
  EXPECT_NEAR(device.Elapsed(0), 0.9, 1e-9);
  // 0.5 + 0.6 = 1.1 s is past the 1 s length, so the sound has ended.
  source = 0.6;
  EXPECT_FALSE(device.IsPlaying(0));
  fs::remove(fs::temp_directory_path() / "quibbly-silent.wav");
}

}  // namespace
