/*
 * Plays a clip on a device channel that the first Play takes and the destructor gives back. The
 * channel number is kept with the device generation, so once another device is installed OnDevice
 * is false and the next Play takes a new channel. The device gets the channel's own volume times
 * the listener's, and Refresh sends it again, with the pause state, whenever either side changes.
 * Fades move volume_ step by step in Update.
 */
#include "engine/AudioChannel.h"

#include <algorithm>
#include <cmath>

#include "engine/AudioDevice.h"
#include "engine/AudioListener.h"
#include "engine/Scene.h"

namespace qe {

namespace {
// Frame times add up in binary fractions; a fade of 1 s over 60 frames of 1/60
// must still land on its target.
constexpr double kTimeTolerance = 1e-9;
}  // namespace

AudioChannel::AudioChannel() { AudioListener::Register(this); }

// The copy gets no device channel and no running fade. It must register itself, or changes of the
// listener would not reach it.
AudioChannel::AudioChannel(const AudioChannel& o)
    : Cloneable<AudioChannel>(o), clip(o.clip), loop(o.loop), volume_(o.volume_) {
  AudioListener::Register(this);
}

AudioChannel::~AudioChannel() {
  AudioListener::Unregister(this);
  // A number from an earlier device must not release someone else's channel on the present one.
  if (OnDevice()) AudioDevice::Current().ReleaseChannel(channel_);
}

bool AudioChannel::OnDevice() const {
  return channel_ >= 0 && generation_ == AudioDevice::generation() && AudioDevice::Installed();
}

// ---- playback ------------------------------------------------------------------

void AudioChannel::Play() {
  if (!clip) {
    Stop();
    return;
  }
  int handle = clip.DeviceHandle();
  AudioDevice& device = AudioDevice::Current();
  if (!OnDevice()) {
    channel_ = device.AcquireChannel();
    generation_ = AudioDevice::generation();
  }
  paused_ = false;
  device.Play(channel_, handle, loop, volume_ * AudioListener::volume());
  // Started and then held, so that the listener's next Refresh can resume it.
  if (AudioListener::paused()) device.Pause(channel_);
}

void AudioChannel::Stop() {
  paused_ = false;
  if (OnDevice()) AudioDevice::Current().Stop(channel_);
}

void AudioChannel::Pause() {
  if (!Sounding()) return;
  paused_ = true;
  AudioDevice::Current().Pause(channel_);
}

void AudioChannel::UnPause() {
  if (!paused_) return;
  paused_ = false;
  Refresh();
}

bool AudioChannel::Sounding() const { return OnDevice() && AudioDevice::Current().IsPlaying(channel_); }

// Only the channel's own pause is tested here, not the listener's.
bool AudioChannel::isPlaying() const { return Sounding() && !paused_; }

double AudioChannel::time() const {
  if (!Sounding()) return 0;
  double elapsed = AudioDevice::Current().Elapsed(channel_);
  double length = clip.length();
  if (length <= 0) return 0;
  // 7 s into a looping 3 s clip gives 1.
  return loop ? std::fmod(elapsed, length) : std::min(elapsed, length);
}

void AudioChannel::Refresh() {
  if (!OnDevice()) return;
  AudioDevice& device = AudioDevice::Current();
  device.SetVolume(channel_, volume_ * AudioListener::volume());
  if (paused_ || AudioListener::paused())
    device.Pause(channel_);
  else
    device.Resume(channel_);
}

void AudioChannel::OnDisable() {
  // Before the stop, so that an unfinished fade still leaves its final or restored volume behind.
  EndFade();
  Stop();
}

// ---- volume and fades ------------------------------------------------------------

void AudioChannel::SetVolume(float volume) {
  // Otherwise the next Update would overwrite the volume just set.
  fading_ = false;
  volume_ = std::clamp(volume, 0.f, 1.f);
  Refresh();
}

void AudioChannel::FadeTo(float target, double seconds) {
  target = std::clamp(target, 0.f, 1.f);
  stopAfterFade_ = false;
  if (seconds <= 0) {
    SetVolume(target);
    return;
  }
  fading_ = true;
  // Starting from the present volume lets a new fade take over from a running one without a jump.
  fadeFrom_ = volume_;
  fadeTo_ = target;
  fadeSeconds_ = seconds;
  fadeElapsed_ = 0;
}

void AudioChannel::FadeOutAndStop(double seconds) {
  // A second fade-out keeps the first one's volume: begun at 0.8 and repeated at 0.3, it still
  // restores 0.8.
  float restore = stopAfterFade_ ? restoreVolume_ : volume_;
  FadeTo(0, seconds);
  restoreVolume_ = restore;
  // Set after FadeTo, which clears it.
  stopAfterFade_ = true;
  // With no duration FadeTo has already jumped to 0, and no Update would finish the job.
  if (!fading_) EndFade();
}

void AudioChannel::Update() {
  if (!fading_) return;
  Scene* s = scene();
  // Unscaled time keeps fades independent of the game's time scale.
  fadeElapsed_ += s ? s->clock().unscaledDeltaTime() : 0;
  if (fadeElapsed_ + kTimeTolerance >= fadeSeconds_) {
    EndFade();
    return;
  }
  // From 1 to 0.2 over 2 s, the volume after 0.5 s is 1 - 0.8 * 0.25 = 0.8.
  volume_ = fadeFrom_ + (fadeTo_ - fadeFrom_) * float(fadeElapsed_ / fadeSeconds_);
  Refresh();
}

// Lands an unfinished fade on its target (and stops, for a fade-out).
void AudioChannel::EndFade() {
  if (!fading_ && !stopAfterFade_) return;
  bool stop = stopAfterFade_;
  fading_ = stopAfterFade_ = false;
  if (!stop) {
    SetVolume(fadeTo_);
    return;
  }
  // Stopped before the volume comes back, or the end of the sound would be heard loud again.
  Stop();
  SetVolume(restoreVolume_);
}

}  // namespace qe
