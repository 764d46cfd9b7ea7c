#include "engine/sdl/SdlAudioDevice.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "engine/Log.h"
#include "engine/SilentAudioDevice.h"

namespace qe {

namespace {
constexpr int kFrequency = 44100;
constexpr int kOutputChannels = 2;
constexpr int kBufferFrames = 1024;
constexpr int kMinMixerChannels = 16;

double NowSeconds() { return double(SDL_GetTicks64()) / 1000.0; }
}  // namespace

struct SdlAudioDevice::Impl {
  // Mixer channels report no position, so playback time is kept here.
  struct Timing {
    double startedAt = 0;
    double pausedAt = 0;
    double pausedFor = 0;
    bool paused = false;
  };
  std::map<int, Mix_Chunk*> chunks;
  int nextClip = 1;
  std::vector<Timing> timing;
  int mixerChannels = 0;

  Timing* At(int channel) {
    if (channel < 0 || channel >= mixerChannels) return nullptr;
    if (int(timing.size()) <= channel) timing.resize(channel + 1);
    return &timing[channel];
  }
};

std::unique_ptr<AudioDevice> SdlAudioDevice::Open() {
  static bool reported = false;
  auto fail = [](const std::string& why) -> std::unique_ptr<AudioDevice> {
    if (!reported) LogWarning("No sound (" + why + "): playing silently");
    reported = true;
    return std::make_unique<SilentAudioDevice>();
  };
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return fail(SDL_GetError());
  if (Mix_OpenAudio(kFrequency, MIX_DEFAULT_FORMAT, kOutputChannels, kBufferFrames) != 0) {
    std::string why = Mix_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return fail(why);
  }
  Mix_Init(MIX_INIT_OGG);  // without it OGG clips fail to load, and say so then
  std::unique_ptr<SdlAudioDevice> device(new SdlAudioDevice());
  device->EnsureChannels(kMinMixerChannels);
  return device;
}

SdlAudioDevice::SdlAudioDevice() : impl_(std::make_unique<Impl>()) {}

SdlAudioDevice::~SdlAudioDevice() {
  Mix_HaltChannel(-1);
  for (auto& [handle, chunk] : impl_->chunks) Mix_FreeChunk(chunk);
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioDevice::EnsureChannels(int count) {
  if (count <= impl_->mixerChannels) return;
  impl_->mixerChannels = Mix_AllocateChannels(std::max(count, kMinMixerChannels));
}

// ---- clips -------------------------------------------------------------------

int SdlAudioDevice::OpenClip(const std::filesystem::path& file, double, std::string* error) {
  Mix_Chunk* chunk = Mix_LoadWAV(file.string().c_str());
  if (!chunk) {
    if (error) *error = Mix_GetError();
    return 0;
  }
  impl_->chunks[impl_->nextClip] = chunk;
  return impl_->nextClip++;
}

void SdlAudioDevice::CloseClip(int clip) {
  auto it = impl_->chunks.find(clip);
  if (it == impl_->chunks.end()) return;
  Mix_FreeChunk(it->second);  // halts the channels playing it
  impl_->chunks.erase(it);
}

// The chunk holds samples converted to the device's format.
double SdlAudioDevice::ClipSeconds(int clip) const {
  auto it = impl_->chunks.find(clip);
  int frequency = 0, channels = 0;
  Uint16 format = 0;
  if (it == impl_->chunks.end() || !Mix_QuerySpec(&frequency, &format, &channels)) return -1;
  double bytesPerSecond = double(frequency) * channels * (SDL_AUDIO_BITSIZE(format) / 8);
  return bytesPerSecond > 0 ? it->second->alen / bytesPerSecond : -1;
}

// ---- channels ------------------------------------------------------------------

void SdlAudioDevice::Play(int channel, int clip, bool loop, float volume) {
  Impl::Timing* t = impl_->At(channel);
  if (!t) return;
  auto it = impl_->chunks.find(clip);
  if (it == impl_->chunks.end()) {
    Mix_HaltChannel(channel);
    return;
  }
  SetVolume(channel, volume);
  if (Mix_PlayChannel(channel, it->second, loop ? -1 : 0) < 0) {
    LogWarning(std::string("sound channel ") + std::to_string(channel) + ": " + Mix_GetError());
    return;
  }
  *t = {NowSeconds(), 0, 0, false};
}

void SdlAudioDevice::SetVolume(int channel, float volume) {
  if (!impl_->At(channel)) return;
  Mix_Volume(channel, int(std::lround(std::clamp(volume, 0.f, 1.f) * MIX_MAX_VOLUME)));
}

void SdlAudioDevice::Stop(int channel) {
  if (impl_->At(channel)) Mix_HaltChannel(channel);
}

void SdlAudioDevice::Pause(int channel) {
  Impl::Timing* t = impl_->At(channel);
  if (!t || t->paused) return;
  Mix_Pause(channel);
  t->paused = true;
  t->pausedAt = NowSeconds();
}

void SdlAudioDevice::Resume(int channel) {
  Impl::Timing* t = impl_->At(channel);
  if (!t || !t->paused) return;
  Mix_Resume(channel);
  t->paused = false;
  t->pausedFor += NowSeconds() - t->pausedAt;
}

bool SdlAudioDevice::IsPlaying(int channel) const {
  return channel >= 0 && channel < impl_->mixerChannels && Mix_Playing(channel) != 0;
}

double SdlAudioDevice::Elapsed(int channel) const {
  if (!IsPlaying(channel) || channel >= int(impl_->timing.size())) return 0;
  const Impl::Timing& t = impl_->timing[channel];
  return (t.paused ? t.pausedAt : NowSeconds()) - t.startedAt - t.pausedFor;
}

}  // namespace qe
