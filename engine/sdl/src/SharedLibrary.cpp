#include "SharedLibrary.h"

#include <SDL2/SDL.h>

namespace qe {

SharedLibrary::SharedLibrary(std::initializer_list<const char*> names) {
  std::string tried;
  for (const char* name : names) {
    handle_ = SDL_LoadObject(name);
    if (handle_) return;
    tried += std::string(tried.empty() ? "" : "; ") + SDL_GetError();
  }
  error_ = tried.empty() ? "no library name given" : tried;
}

// Left loaded on purpose: SDL and the library's own threads may still hold
// pointers into it while the process ends.
SharedLibrary::~SharedLibrary() = default;

void* SharedLibrary::Find(const char* name) {
  if (!handle_) return nullptr;
  void* fn = SDL_LoadFunction(handle_, name);
  if (!fn && error_.empty()) error_ = std::string("missing function ") + name;
  return fn;
}

}  // namespace qe
