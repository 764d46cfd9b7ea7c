#pragma once
// SDL2_mixer, opened when a window opens its sound: headless runs never load
// it (nor the dozen codec and synthesiser libraries it brings). The members
// are the mixer's functions of the same name without the Mix_ prefix.
#include <SDL2/SDL_mixer.h>

#include <memory>
#include <string>

namespace qe {

class SharedLibrary;

#define QUIBBLY_MIXER_FUNCTIONS(X)                                                                     \
  X(OpenAudio) X(CloseAudio) X(Init) X(Quit) X(QuerySpec) X(AllocateChannels) X(LoadWAV) X(LoadMUS)    \
  X(FreeChunk) X(FreeMusic) X(PlayChannel) X(PlayMusic) X(HaltChannel) X(HaltMusic) X(Volume)          \
  X(VolumeMusic) X(Pause) X(PauseMusic) X(Resume) X(ResumeMusic) X(Playing) X(PlayingMusic)

class MixerLibrary {
 public:
  // The library, opened at the first call.
  static const MixerLibrary& Get();
  ~MixerLibrary();

  bool ok() const { return ok_; }
  // Why the library could not be used; empty when it can.
  const std::string& error() const { return error_; }

#define QUIBBLY_MIXER_MEMBER(name) decltype(&::Mix_##name) name = nullptr;
  QUIBBLY_MIXER_FUNCTIONS(QUIBBLY_MIXER_MEMBER)
#undef QUIBBLY_MIXER_MEMBER

 private:
  MixerLibrary();
  std::unique_ptr<SharedLibrary> library_;
  bool ok_ = false;
  std::string error_;
};

}  // namespace qe
