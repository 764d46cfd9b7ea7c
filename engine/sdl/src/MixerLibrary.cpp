/*
 * Opens SDL2_mixer once per process and fills a table of its functions by name, which callers
 * reach through Get() after checking ok().
 */
#include "MixerLibrary.h"

#include "SharedLibrary.h"

// The run-time library's name (its soname), then the development link's.
#ifndef QUIBBLY_SDL_MIXER_LIBRARY
#define QUIBBLY_SDL_MIXER_LIBRARY "libSDL2_mixer-2.0.so.0", "libSDL2_mixer.so"
#endif

namespace qe {

const MixerLibrary& MixerLibrary::Get() {
  static MixerLibrary library;
  return library;
}

MixerLibrary::MixerLibrary()
    : library_(std::make_unique<SharedLibrary>(std::initializer_list<const char*>{QUIBBLY_SDL_MIXER_LIBRARY})) {
#define QUIBBLY_MIXER_BIND(name) library_->Bind(name, "Mix_" #name);
  QUIBBLY_MIXER_FUNCTIONS(QUIBBLY_MIXER_BIND)
#undef QUIBBLY_MIXER_BIND
  if (!library_->ok()) error_ = "SDL2_mixer cannot be loaded: " + library_->error();
  // Evaluated after every Bind, so a failure recorded during the lookups counts as well as one
  // from opening the library.
  ok_ = error_.empty();
}

// Defined here because unique_ptr needs the complete SharedLibrary type to delete it, and the
// header only declares it.
MixerLibrary::~MixerLibrary() = default;

}  // namespace qe
