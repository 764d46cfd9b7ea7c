/*
 * Starts SDL's events, timers and fonts, plus video once a caller asks for it, tracking both
 * stages in static flags.
 */
#include "SdlLibraries.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include "engine/Log.h"

namespace qe {

bool EnsureSdlLibraries(bool withVideo) {
  static bool base = false, video = false;
  if (!base) {
    if (SDL_Init(SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
      LogError(std::string("SDL could not start: ") + SDL_GetError());
      return false;
    }
    // Failure here is only logged; base is still set, so fonts are not tried again.
    if (TTF_Init() != 0) LogError(std::string("fonts unavailable: ") + TTF_GetError());
    base = true;
  }
  if (withVideo && !video) {
    // After a failure video stays false, so a later call retries only this step.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      LogError(std::string("no display: ") + SDL_GetError());
      return false;
    }
    video = true;
  }
  return true;
}

}  // namespace qe
