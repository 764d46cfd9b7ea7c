/*
 * Plays sounds through SDL2_mixer, with a silent device standing in when audio cannot be opened.
 * Short clips are decoded into memory as chunks; long ones are kept as file names and played
 * through the mixer's single music stream, or decoded whole when another channel holds that
 * stream. Both kinds share one sequence of handles, and musicChannel ties the stream to a channel,
 * so that volume, pause and stop reach it as they reach a chunk. Open must succeed before clips
 * are loaded, and playback time is derived from the clock, not from the mixer.
 */
#include "engine/sdl/SdlAudioDevice.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "MixerLibrary.h"
#include "engine/Log.h"
#include "engine/SilentAudioDevice.h"

namespace qe {

namespace {
constexpr int kFrequency = 44100;
constexpr int kOutputChannels = 2;
constexpr int kBufferFrames = 1024;
constexpr int kMinMixerChannels = 16;
// Clips longer than this (music) are streamed from their file instead of being
// decoded into memory whole: a minute of music is 10 MB of samples.
constexpr double kStreamSeconds = 10;

double NowSeconds() { return double(SDL_GetTicks64()) / 1000.0; }

const MixerLibrary& Mix() { return MixerLibrary::Get(); }
}  // namespace

struct SdlAudioDevice::Impl {
  // Mixer channels report no position, so playback time is kept here.
  struct Timing {
    double startedAt = 0;
    double pausedAt = 0;
    double pausedFor = 0;
    bool paused = false;
  };
  // A long clip: played as the mixer's one music stream, or decoded into a
  // chunk on first use when the stream is busy with another channel's clip.
  struct Stream {
    std::string file;
    double seconds = 0;
    Mix_Music* music = nullptr;
  };
  // A handle is in one map or the other, except for a long clip that had to be decoded whole: that
  // one is in both, and Play then prefers the chunk.
  std::map<int, Mix_Chunk*> chunks;
  std::map<int, Stream> streams;
  int nextClip = 1;
  int musicChannel = -1;  // the channel the music stream plays for, or -1
  std::vector<Timing> timing;
  int mixerChannels = 0;
  bool leaveOpen = false;  // see UninstallLeavingOpen

  // Null for a channel the mixer has not allocated, which is how the public calls ignore bad
  // channel numbers. The timing list grows on demand, so a returned pointer holds only until a
  // call for a higher channel resizes it.
  Timing* At(int channel) {
    if (channel < 0 || channel >= mixerChannels) return nullptr;
    if (int(timing.size()) <= channel) timing.resize(channel + 1);
    return &timing[channel];
  }

  bool StreamOn(int channel) const { return channel >= 0 && channel == musicChannel; }
  void StopStream() {
    Mix().HaltMusic();
    musicChannel = -1;
  }
  void PlayStream(int channel, Stream& stream, bool loop, float volume) {
    // A chunk may still be sounding on this channel, and the music stream would not replace it,
    // because the mixer plays music apart from its channels.
    Mix().HaltChannel(channel);
    if (!stream.music) stream.music = Mix().LoadMUS(stream.file.c_str());
    if (!stream.music) {
      LogWarning("sound " + stream.file + ": " + SDL_GetError());
      return;
    }
    musicChannel = channel;
    // Volume is clamped to 0..1 and scaled to the mixer's range of 0 to 128: 0.5 becomes 64, and
    // 1.7 becomes 128.
    const int level = int(std::lround(std::clamp(volume, 0.f, 1.f) * MIX_MAX_VOLUME));
    Mix().Volume(channel, level);
    Mix().VolumeMusic(level);
    // Play counts differ between the two calls: for music 1 means once, while PlayChannel counts
    // extra repeats, so there 0 means once. For both, -1 loops without end.
    if (Mix().PlayMusic(stream.music, loop ? -1 : 1) < 0) {
      LogWarning("music " + stream.file + ": " + SDL_GetError());
      musicChannel = -1;
      return;
    }
    *At(channel) = {NowSeconds(), 0, 0, false};
  }
  // The stream's samples as a chunk (for a second long clip playing at once).
  Mix_Chunk* DecodeWhole(int clip, std::string* error) {
    Mix_Chunk* chunk = Mix().LoadWAV(streams[clip].file.c_str());
    if (!chunk) {
      if (error) *error = SDL_GetError();
      return nullptr;
    }
    // Kept under the clip's own handle, so later plays reuse the samples and no longer ask for the
    // stream.
    chunks[clip] = chunk;
    return chunk;
  }
};

// Never returns null. The library, SDL's audio subsystem and the mixer's output are opened in that
// order, and a failure at any of them gives the silent device; only the first failure in the
// process is logged.
std::unique_ptr<AudioDevice> SdlAudioDevice::Open() {
  static bool reported = false;
  auto fail = [](const std::string& why) -> std::unique_ptr<AudioDevice> {
    if (!reported) LogWarning("No sound (" + why + "): playing silently");
    reported = true;
    return std::make_unique<SilentAudioDevice>();
  };
  if (!Mix().ok()) return fail(Mix().error());
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return fail(SDL_GetError());
  if (Mix().OpenAudio(kFrequency, MIX_DEFAULT_FORMAT, kOutputChannels, kBufferFrames) != 0) {
    // The message is copied before the subsystem is shut down, as later SDL calls may replace it.
    std::string why = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return fail(why);
  }
  Mix().Init(MIX_INIT_OGG);  // without it OGG clips fail to load, and say so then
  std::unique_ptr<SdlAudioDevice> device(new SdlAudioDevice());
  device->EnsureChannels(kMinMixerChannels);
  return device;
}

SdlAudioDevice::SdlAudioDevice() : impl_(std::make_unique<Impl>()) {}

void SdlAudioDevice::UninstallLeavingOpen() {
  // The flag must be set before the device is uninstalled, because its destructor is what reads
  // it. Another kind of installed device is simply uninstalled.
  if (auto* device = dynamic_cast<SdlAudioDevice*>(AudioDevice::Installed())) device->impl_->leaveOpen = true;
  AudioDevice::Install(nullptr);
}

SdlAudioDevice::~SdlAudioDevice() {
  // Channel -1 stands for all channels. The music stream is not one of them and needs its own
  // halt.
  Mix().HaltChannel(-1);
  Mix().HaltMusic();
  // Halted, the mixer's thread mixes silence and touches no clip: what it
  // still holds goes with the process.
  if (impl_->leaveOpen) return;
  // Chunks and music are released while the mixer is still open; closing the output, the mixer and
  // the subsystem then undoes Open in reverse.
  for (auto& [handle, chunk] : impl_->chunks) Mix().FreeChunk(chunk);
  for (auto& [handle, stream] : impl_->streams)
    if (stream.music) Mix().FreeMusic(stream.music);
  Mix().CloseAudio();
  Mix().Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioDevice::EnsureChannels(int count) {
  // The count only grows, so channels in use are never cut off. A request for 5 on a new device
  // allocates 16, a later one for 20 allocates 20.
  if (count <= impl_->mixerChannels) return;
  impl_->mixerChannels = Mix().AllocateChannels(std::max(count, kMinMixerChannels));
}

// ---- clips -------------------------------------------------------------------

int SdlAudioDevice::OpenClip(const std::filesystem::path& file, double knownSeconds, std::string* error) {
  // A clip of exactly 10 seconds is still decoded whole, as is one whose length the caller gives
  // as zero or less.
  if (knownSeconds > kStreamSeconds) {
    // Opened when first played: a missing or broken file shows then, in the log.
    impl_->streams[impl_->nextClip] = {file.string(), knownSeconds, nullptr};
    return impl_->nextClip++;
  }
  Mix_Chunk* chunk = Mix().LoadWAV(file.string().c_str());
  if (!chunk) {
    if (error) *error = SDL_GetError();
    // Handles start at 1, so 0 can mean failure.
    return 0;
  }
  impl_->chunks[impl_->nextClip] = chunk;
  return impl_->nextClip++;
}

void SdlAudioDevice::CloseClip(int clip) {
  if (auto s = impl_->streams.find(clip); s != impl_->streams.end()) {
    if (s->second.music) {
      if (impl_->musicChannel >= 0 && Mix().PlayingMusic()) impl_->StopStream();
      Mix().FreeMusic(s->second.music);
    }
    impl_->streams.erase(s);
  }
  // Looked up even after a stream was erased, since a long clip may also have been decoded into a
  // chunk.
  auto it = impl_->chunks.find(clip);
  if (it == impl_->chunks.end()) return;
  Mix().FreeChunk(it->second);  // halts the channels playing it
  impl_->chunks.erase(it);
}

// The chunk holds samples converted to the device's format.
double SdlAudioDevice::ClipSeconds(int clip) const {
  // A stream's length is the one given to OpenClip; nothing is measured from the file.
  if (auto s = impl_->streams.find(clip); s != impl_->streams.end()) return s->second.seconds;
  auto it = impl_->chunks.find(clip);
  int frequency = 0, channels = 0;
  Uint16 format = 0;
  if (it == impl_->chunks.end() || !Mix().QuerySpec(&frequency, &format, &channels)) return -1;
  // For example 44100 Hz, 2 channels and 16-bit samples make 176400 bytes per second, so a chunk
  // of 352800 bytes lasts 2 seconds.
  double bytesPerSecond = double(frequency) * channels * (SDL_AUDIO_BITSIZE(format) / 8);
  return bytesPerSecond > 0 ? it->second->alen / bytesPerSecond : -1;
}

// ---- channels ------------------------------------------------------------------

void SdlAudioDevice::Play(int channel, int clip, bool loop, float volume) {
  Impl::Timing* t = impl_->At(channel);
  if (!t) return;
  // Frees the stream if this channel held it, so a long clip replayed on the same channel can be
  // streamed again.
  if (impl_->StreamOn(channel)) impl_->StopStream();
  auto it = impl_->chunks.find(clip);
  auto stream = impl_->streams.find(clip);
  // Only a long clip without a chunk gets here. It takes the stream when no channel holds it, and
  // is otherwise decoded whole, which blocks this call until the file is read.
  if (it == impl_->chunks.end() && stream != impl_->streams.end()) {
    if (impl_->musicChannel < 0) {
      impl_->PlayStream(channel, stream->second, loop, volume);
      return;
    }
    std::string why;
    if (!impl_->DecodeWhole(clip, &why)) LogWarning("sound " + stream->second.file + ": " + why);
    it = impl_->chunks.find(clip);
  }
  // An unknown handle or a failed decode silences the channel, so the previous clip does not play
  // on in its place.
  if (it == impl_->chunks.end()) {
    Mix().HaltChannel(channel);
    return;
  }
  SetVolume(channel, volume);
  if (Mix().PlayChannel(channel, it->second, loop ? -1 : 0) < 0) {
    LogWarning(std::string("sound channel ") + std::to_string(channel) + ": " + SDL_GetError());
    return;
  }
  *t = {NowSeconds(), 0, 0, false};
}

void SdlAudioDevice::SetVolume(int channel, float volume) {
  if (!impl_->At(channel)) return;
  const int level = int(std::lround(std::clamp(volume, 0.f, 1.f) * MIX_MAX_VOLUME));
  Mix().Volume(channel, level);
  // The music has a volume of its own, which the channel's setting does not affect.
  if (impl_->StreamOn(channel)) Mix().VolumeMusic(level);
}

void SdlAudioDevice::Stop(int channel) {
  if (!impl_->At(channel)) return;
  if (impl_->StreamOn(channel)) impl_->StopStream();
  Mix().HaltChannel(channel);
}

void SdlAudioDevice::Pause(int channel) {
  Impl::Timing* t = impl_->At(channel);
  // A second Pause must not move pausedAt, or the time already spent paused would count as played.
  if (!t || t->paused) return;
  Mix().Pause(channel);
  if (impl_->StreamOn(channel)) Mix().PauseMusic();
  t->paused = true;
  t->pausedAt = NowSeconds();
}

void SdlAudioDevice::Resume(int channel) {
  Impl::Timing* t = impl_->At(channel);
  if (!t || !t->paused) return;
  Mix().Resume(channel);
  if (impl_->StreamOn(channel)) Mix().ResumeMusic();
  t->paused = false;
  // Pauses add up until the next Play resets them.
  t->pausedFor += NowSeconds() - t->pausedAt;
}

bool SdlAudioDevice::IsPlaying(int channel) const {
  if (impl_->StreamOn(channel)) return Mix().PlayingMusic() != 0;  // paused counts
  return channel >= 0 && channel < impl_->mixerChannels && Mix().Playing(channel) != 0;
}

// Zero when nothing plays on the channel. A looping clip's time keeps growing past its length.
double SdlAudioDevice::Elapsed(int channel) const {
  if (!IsPlaying(channel) || channel >= int(impl_->timing.size())) return 0;
  const Impl::Timing& t = impl_->timing[channel];
  // Started at 10 s, paused at 14 and resumed at 17, pausedFor is 3, so at 20 the result is 20 -
  // 10 - 3 = 7. During the pause it stands still at 14 - 10 = 4.
  return (t.paused ? t.pausedAt : NowSeconds()) - t.startedAt - t.pausedFor;
}

}  // namespace qe
