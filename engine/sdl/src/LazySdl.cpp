// SDL2 and SDL2_ttf are not linked into the program: this file defines the
// functions the program calls (LazySdlFunctions.h), and the first call of any of
// them opens the library (dlopen) and forwards from then on. A headless run that
// never draws, measures a text or writes a screenshot loads neither, nor the
// fifty-odd libraries they bring (X11, Wayland, PulseAudio, FreeType, HarfBuzz).
// A library that cannot be opened is a logged error: its functions then fail
// the way SDL's report failure (null, -1, SDL_FALSE; SDL_GetError says why).
#include <cstdarg>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <type_traits>

#include "LazySdlFunctions.h"
#include "SharedLibrary.h"
#include "engine/Log.h"

// The run-time libraries' names (their sonames), then the development links'.
#ifndef QUIBBLY_SDL_LIBRARY
#define QUIBBLY_SDL_LIBRARY "libSDL2-2.0.so.0", "libSDL2.so"
#endif
#ifndef QUIBBLY_SDL_TTF_LIBRARY
#define QUIBBLY_SDL_TTF_LIBRARY "libSDL2_ttf-2.0.so.0", "libSDL2_ttf.so"
#endif

namespace qe {

namespace {

// The functions of one library, looked up when it is opened; all null when it
// cannot be opened or lacks one of them.
template <class Table>
struct Library {
  SharedLibrary library;
  Table fn;
  std::string error;

  Library(const char* what, std::initializer_list<const char*> names) : library(names) {
    fn.Bind(library);
    if (library.ok()) return;
    fn = Table{};
    error = std::string(what) + " cannot be loaded: " + library.error();
    LogError(error);
  }
};

#define QE_LAZY_MEMBER(ret, name, params, args) decltype(&::name) name = nullptr;
#define QE_LAZY_BIND(ret, name, params, args) library.Bind(name, #name);

struct SdlTable {
  QE_SDL_FUNCTIONS(QE_LAZY_MEMBER)
  QE_LAZY_MEMBER(, SDL_GetError, , )
  QE_LAZY_MEMBER(, SDL_SetError, , )
  void Bind(SharedLibrary& library) {
    QE_SDL_FUNCTIONS(QE_LAZY_BIND)
    QE_LAZY_BIND(, SDL_GetError, , )
    QE_LAZY_BIND(, SDL_SetError, , )
  }
};

struct TtfTable {
  QE_TTF_FUNCTIONS(QE_LAZY_MEMBER)
  QE_LAZY_MEMBER(, TTF_Init, , )
  void Bind(SharedLibrary& library) {
    QE_TTF_FUNCTIONS(QE_LAZY_BIND)
    QE_LAZY_BIND(, TTF_Init, , )
  }
};

const Library<SdlTable>& Sdl() {
  static const Library<SdlTable> library("SDL2", {QUIBBLY_SDL_LIBRARY});
  return library;
}

const Library<TtfTable>& Ttf() {
  static const Library<TtfTable> library("SDL2_ttf", {QUIBBLY_SDL_TTF_LIBRARY});
  return library;
}

// What a function of a library that cannot be loaded returns: SDL's failure values.
template <class R>
R Failure() {
  if constexpr (std::is_same_v<R, int>) return -1;
  else return R();
}

}  // namespace

}  // namespace qe

#define QE_LAZY_DEFINE(library, ret, name, params, args) \
  extern "C" ret name params {                           \
    const auto& lib = qe::library();                     \
    if (!lib.fn.name) return qe::Failure<ret>();         \
    return lib.fn.name args;                             \
  }
#define QE_LAZY_SDL(ret, name, params, args) QE_LAZY_DEFINE(Sdl, ret, name, params, args)
#define QE_LAZY_TTF(ret, name, params, args) QE_LAZY_DEFINE(Ttf, ret, name, params, args)
QE_SDL_FUNCTIONS(QE_LAZY_SDL)
QE_TTF_FUNCTIONS(QE_LAZY_TTF)

extern "C" const char* SDL_GetError(void) {
  const auto& sdl = qe::Sdl();
  return sdl.fn.SDL_GetError ? sdl.fn.SDL_GetError() : sdl.error.c_str();
}

extern "C" int SDL_SetError(const char* fmt, ...) {
  const auto& sdl = qe::Sdl();
  if (!sdl.fn.SDL_SetError) return -1;
  char text[1024];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(text, sizeof text, fmt, ap);
  va_end(ap);
  return sdl.fn.SDL_SetError("%s", text);
}

// TTF_GetError is SDL_GetError: a font library that cannot be loaded says so there.
extern "C" int TTF_Init(void) {
  const auto& ttf = qe::Ttf();
  if (ttf.fn.TTF_Init) return ttf.fn.TTF_Init();
  SDL_SetError("%s", ttf.error.c_str());
  return -1;
}
