#pragma once
// What a sound backend does: load clip data and play it on numbered channels with
// a loop flag and a volume. The game never talks to a device directly; it uses
// AudioClip and AudioChannel, which reach the installed device.
//
// A backend installs its device once at start-up; until then (and headless) a
// SilentAudioDevice keeps time without making sound. Installing another device
// later is safe: clips and channels notice and move to the new one when next
// used.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qe {

class AudioDevice {
 public:
  virtual ~AudioDevice() = default;

  virtual std::string_view name() const = 0;

  // Clip data from a file: a handle above 0, or 0 with the reason in *error.
  // knownSeconds is the length read from the file's header, or < 0.
  virtual int OpenClip(const std::filesystem::path& file, double knownSeconds,
                       std::string* error) = 0;
  virtual void CloseClip(int clip) = 0;
  // The clip's length as the device measures it; < 0 when it cannot tell.
  virtual double ClipSeconds(int clip) const = 0;

  // Channels are numbered from 0. Play replaces whatever the channel held.
  virtual void Play(int channel, int clip, bool loop, float volume) = 0;
  virtual void SetVolume(int channel, float volume) = 0;  // 0..1
  virtual void Stop(int channel) = 0;
  virtual void Pause(int channel) = 0;
  virtual void Resume(int channel) = 0;
  // A clip is on the channel and has neither ended nor been stopped; a paused
  // clip still counts.
  virtual bool IsPlaying(int channel) const = 0;
  // Seconds of the current clip played so far, pauses not counted.
  virtual double Elapsed(int channel) const = 0;

  // A free channel for one AudioChannel to keep, and its return.
  int AcquireChannel();
  void ReleaseChannel(int channel);
  int channelsInUse() const;

  // The installed device (a silent one until a backend installs its own).
  static AudioDevice& Current();
  static void Install(std::unique_ptr<AudioDevice> device);
  // Changes with every Install, so holders of handles can tell theirs are stale.
  static long generation();
  // The installed device, without making one; null at shutdown.
  static AudioDevice* Installed();

 protected:
  // Called before a channel number is handed out for the first time, with the
  // number of channels that must exist.
  virtual void EnsureChannels(int count) {}

 private:
  std::vector<bool> taken_;
};

}  // namespace qe
