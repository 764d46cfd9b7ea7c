#pragma once
// A device that plays nothing but keeps time: a clip "plays" for its length and
// then ends; a looping one plays on until stopped. Used headless, in tests, and
// whenever no sound device opens.
//
// Time is real time as the game sees it: by default the unscaled time of the
// running scene's clock (fixed steps when headless, unaffected by the time scale
// like real sound), counted across scene changes. Tests may pass their own clock.
#include <functional>
#include <map>
#include <vector>

#include "engine/AudioDevice.h"

namespace qe {

class SilentAudioDevice : public AudioDevice {
 public:
  using TimeSource = std::function<double()>;
  // Without a source: the running scene's unscaled clock.
  explicit SilentAudioDevice(TimeSource now = {});

  std::string_view name() const override { return "silent"; }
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

  // What a channel would sound like, for tests.
  float channelVolume(int channel) const;
  bool channelPaused(int channel) const;
  int openClipCount() const { return int(clips_.size()); }

 protected:
  void EnsureChannels(int count) override;

 private:
  struct Channel {
    int clip = 0;
    bool loop = false;
    float volume = 1;
    bool paused = false;
    double startedAt = 0;
    double pausedAt = 0;
    double pausedFor = 0;
  };
  double Now() const;
  Channel* At(int channel);
  const Channel* At(int channel) const;

  TimeSource source_;
  mutable double lastSource_ = 0;
  mutable double now_ = 0;
  std::map<int, double> clips_;  // handle -> seconds
  int nextClip_ = 1;
  std::vector<Channel> channels_;
};

}  // namespace qe
