/*
 * Plays nothing and only keeps time: a clip is a length in seconds, and a channel is a start time
 * with its pauses and volume. Now builds a clock that does not run backwards from the time source,
 * Play stamps a channel with it, and IsPlaying compares Elapsed with the clip's length. Nothing
 * runs in the background; a clip has ended once a query finds its time used up.
 */
#include "engine/SilentAudioDevice.h"

#include <algorithm>
#include <system_error>

#include "engine/Log.h"
#include "engine/Scene.h"

namespace qe {

namespace {
double SceneUnscaledTime() {
  Scene* s = Scene::Current();
  // Now takes a negative time as no reading and leaves its clock standing.
  return s ? s->clock().unscaledTime() : -1;
}
}  // namespace

SilentAudioDevice::SilentAudioDevice(TimeSource now) : source_(std::move(now)) {
  if (!source_) source_ = SceneUnscaledTime;
  lastSource_ = std::max(0.0, source_());
}

// Only forward steps of the source count: a new scene starts its clock at 0, and
// that must not move playing clips back.
double SilentAudioDevice::Now() const {
  double t = source_();
  if (t < 0) return now_;
  // With lastSource_ at 5, a new scene's 0 adds nothing and sets lastSource_ to 0; the next
  // reading of 0.5 then adds 0.5.
  if (t > lastSource_) now_ += t - lastSource_;
  lastSource_ = t;
  return now_;
}

int SilentAudioDevice::OpenClip(const std::filesystem::path& file, double knownSeconds,
                                std::string* error) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) {
    if (error) *error = file.string() + ": no such file";
    // 0 means failure, and a channel whose clip is 0 counts as empty.
    return 0;
  }
  if (knownSeconds < 0) {
    LogWarning(file.filename().string() + ": length unknown without a sound device; it ends at once");
    knownSeconds = 0;
  }
  clips_[nextClip_] = knownSeconds;
  return nextClip_++;
}

void SilentAudioDevice::CloseClip(int clip) {
  clips_.erase(clip);
  for (Channel& c : channels_)
    if (c.clip == clip) c = {};
}

double SilentAudioDevice::ClipSeconds(int clip) const {
  auto it = clips_.find(clip);
  return it == clips_.end() ? -1 : it->second;
}

void SilentAudioDevice::EnsureChannels(int count) {
  if (int(channels_.size()) < count) channels_.resize(count);
}

// May grow channels_, which can move its elements, so a pointer from an earlier call must not be
// kept. The const overload returns null instead of growing.
SilentAudioDevice::Channel* SilentAudioDevice::At(int channel) {
  if (channel < 0) return nullptr;
  EnsureChannels(channel + 1);
  return &channels_[channel];
}

const SilentAudioDevice::Channel* SilentAudioDevice::At(int channel) const {
  return channel >= 0 && channel < int(channels_.size()) ? &channels_[channel] : nullptr;
}

void SilentAudioDevice::Play(int channel, int clip, bool loop, float volume) {
  Channel* c = At(channel);
  if (!c) return;
  *c = {};
  // The channel is already reset, so an unknown clip still stops what was playing.
  if (!clips_.count(clip)) return;
  c->clip = clip;
  c->loop = loop;
  c->volume = std::clamp(volume, 0.f, 1.f);
  c->startedAt = Now();
}

void SilentAudioDevice::SetVolume(int channel, float volume) {
  if (Channel* c = At(channel)) c->volume = std::clamp(volume, 0.f, 1.f);
}

void SilentAudioDevice::Stop(int channel) {
  if (Channel* c = At(channel)) {
    // The volume outlives the reset; clip, loop and pause state do not.
    float volume = c->volume;
    *c = {};
    c->volume = volume;
  }
}

void SilentAudioDevice::Pause(int channel) {
  Channel* c = At(channel);
  if (!c || c->paused) return;
  c->paused = true;
  c->pausedAt = Now();
}

void SilentAudioDevice::Resume(int channel) {
  Channel* c = At(channel);
  if (!c || !c->paused) return;
  c->paused = false;
  c->pausedFor += Now() - c->pausedAt;
}

// Started at 10, paused at 12 and resumed at 15, a channel has pausedFor 3, so at 16 it has played
// 16 - 10 - 3 = 3 seconds. While paused it stays at 2.
double SilentAudioDevice::Elapsed(int channel) const {
  const Channel* c = At(channel);
  if (!c || !c->clip) return 0;
  return (c->paused ? c->pausedAt : Now()) - c->startedAt - c->pausedFor;
}

bool SilentAudioDevice::IsPlaying(int channel) const {
  const Channel* c = At(channel);
  if (!c || !c->clip) return false;
  // A paused clip that has not run out still counts as playing.
  return c->loop || Elapsed(channel) < ClipSeconds(c->clip);
}

float SilentAudioDevice::channelVolume(int channel) const {
  const Channel* c = At(channel);
  return c ? c->volume : 0;
}

bool SilentAudioDevice::channelPaused(int channel) const {
  const Channel* c = At(channel);
  return c && c->paused;
}

}  // namespace qe
