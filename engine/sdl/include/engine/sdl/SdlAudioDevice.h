#pragma once
// Sound through SDL2_mixer: 44100 Hz stereo, one mixer channel per AudioChannel
// (at least 16 are allocated). Clips load with the mixer's own decoders (WAV,
// OGG and whatever else it was built with). A clip longer than ten seconds (the
// music) is streamed from its file as the mixer's music, not decoded into
// memory; a second long clip playing at the same time is decoded whole.
//
// Open() is the way in: when the sound device cannot be opened (no sound card,
// no audio server) it logs the reason once and hands back a SilentAudioDevice,
// so the game runs on with correct timing and no sound.
#include <memory>

#include "engine/AudioDevice.h"

namespace qe {

class SdlAudioDevice : public AudioDevice {
 public:
  static std::unique_ptr<AudioDevice> Open();
  ~SdlAudioDevice() override;
  // For a process about to end: the installed device (if it is this kind) goes
  // quiet at once and is taken out of use, but the sound device itself is left
  // for the system to close with the process, because closing it waits for the
  // mixer's thread (about 70 ms, with the instance lock still held).
  static void UninstallLeavingOpen();

  std::string_view name() const override { return "SDL_mixer"; }
  int OpenClip(const std::filesystem::path& file, double knownSeconds, std::string* error) override;
  void CloseClip(int clip) override;
  double ClipSeconds(int clip) const override;
  void Play(int channel, int clip, bool loop, float volume) override;
  void SetVolume(int channel, float volume) override;
  void Stop(int channel) override;
  void Pause(int channel) override;
  void Resume(int channel) override;
  bool IsPlaying(int channel) const override;
  double Elapsed(int channel) const override;

 protected:
  void EnsureChannels(int count) override;

 private:
  struct Impl;
  SdlAudioDevice();
  std::unique_ptr<Impl> impl_;
};

}  // namespace qe
