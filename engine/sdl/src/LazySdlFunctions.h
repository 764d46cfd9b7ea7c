/*
 * Two X-macro lists drive the lazy forwarding to SDL2 and SDL2_ttf. LazySdl.cpp expands each list
 * three times: into function pointer members typed from SDL's own declarations, into the lookups
 * that fill them by name, and into the extern "C" functions that call through them. The return
 * type also picks the value given when the library is unavailable: -1 for int, otherwise the
 * type's zero value, so SDL_GetTicks64 gives 0 and SDL_CreateWindow null. Parameters and arguments
 * stand in parentheses so that their commas do not split X's four arguments, and they must name
 * the same variables in the same order.
 */
#pragma once
// The SDL2 and SDL2_ttf functions the program calls, each as
// X(return type, name, (parameters), (arguments)). LazySdl.cpp defines every one
// of them, opening the library at the first call; the declarations in SDL's own
// headers check each line's types. A function used anywhere in the program or its
// tests must be listed here: until it is, the link fails with "undefined
// reference to SDL_...". SDL_GetError, SDL_SetError and TTF_Init are written out
// in LazySdl.cpp (they report a library that cannot be loaded).
#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

// clang-format off
#define QE_SDL_FUNCTIONS(X) \
  X(SDL_PixelFormat *, SDL_AllocFormat, (Uint32 pixel_format), (pixel_format)) \
  X(SDL_Surface *, SDL_ConvertSurfaceFormat, (SDL_Surface * src, Uint32 pixel_format, Uint32 flags), (src, pixel_format, flags)) \
  X(SDL_Surface *, SDL_CreateRGBSurfaceWithFormat, (Uint32 flags, int width, int height, int depth, Uint32 format), (flags, width, height, depth, format)) \
  X(SDL_Surface *, SDL_CreateRGBSurfaceWithFormatFrom, (void *pixels, int width, int height, int depth, int pitch, Uint32 format), (pixels, width, height, depth, pitch, format)) \
  X(SDL_Renderer *, SDL_CreateRenderer, (SDL_Window * window, int index, Uint32 flags), (window, index, flags)) \
  X(SDL_Renderer *, SDL_CreateSoftwareRenderer, (SDL_Surface * surface), (surface)) \
  X(SDL_Texture *, SDL_CreateTexture, (SDL_Renderer * renderer, Uint32 format, int access, int w, int h), (renderer, format, access, w, h)) \
  X(SDL_Texture *, SDL_CreateTextureFromSurface, (SDL_Renderer * renderer, SDL_Surface * surface), (renderer, surface)) \
  X(SDL_Window *, SDL_CreateWindow, (const char *title, int x, int y, int w, int h, Uint32 flags), (title, x, y, w, h, flags)) \
  X(void, SDL_Delay, (Uint32 ms), (ms)) \
  X(void, SDL_DestroyRenderer, (SDL_Renderer * renderer), (renderer)) \
  X(void, SDL_DestroyTexture, (SDL_Texture * texture), (texture)) \
  X(void, SDL_DestroyWindow, (SDL_Window * window), (window)) \
  X(SDL_Surface *, SDL_DuplicateSurface, (SDL_Surface * surface), (surface)) \
  X(int, SDL_FillRect, (SDL_Surface * dst, const SDL_Rect * rect, Uint32 color), (dst, rect, color)) \
  X(void, SDL_FlushEvents, (Uint32 minType, Uint32 maxType), (minType, maxType)) \
  X(void, SDL_FreeFormat, (SDL_PixelFormat * format), (format)) \
  X(void, SDL_FreeSurface, (SDL_Surface * surface), (surface)) \
  X(int, SDL_GetDisplayBounds, (int displayIndex, SDL_Rect * rect), (displayIndex, rect)) \
  X(int, SDL_GetDisplayUsableBounds, (int displayIndex, SDL_Rect * rect), (displayIndex, rect)) \
  X(int, SDL_GetNumVideoDisplays, (void), ()) \
  X(Uint64, SDL_GetPerformanceCounter, (void), ()) \
  X(Uint64, SDL_GetPerformanceFrequency, (void), ()) \
  X(SDL_Texture *, SDL_GetRenderTarget, (SDL_Renderer * renderer), (renderer)) \
  X(int, SDL_GetRendererInfo, (SDL_Renderer * renderer, SDL_RendererInfo * info), (renderer, info)) \
  X(int, SDL_GetRendererOutputSize, (SDL_Renderer * renderer, int *w, int *h), (renderer, w, h)) \
  X(int, SDL_GetTextureAlphaMod, (SDL_Texture * texture, Uint8 * alpha), (texture, alpha)) \
  X(int, SDL_GetTextureBlendMode, (SDL_Texture * texture, SDL_BlendMode * blendMode), (texture, blendMode)) \
  X(int, SDL_GetTextureColorMod, (SDL_Texture * texture, Uint8 * r, Uint8 * g, Uint8 * b), (texture, r, g, b)) \
  X(Uint64, SDL_GetTicks64, (void), ()) \
  X(Uint32, SDL_GetWindowFlags, (SDL_Window * window), (window)) \
  X(void, SDL_GetWindowPosition, (SDL_Window * window, int *x, int *y), (window, x, y)) \
  X(void, SDL_GetWindowSize, (SDL_Window * window, int *w, int *h), (window, w, h)) \
  X(SDL_Surface *, SDL_GetWindowSurface, (SDL_Window * window), (window)) \
  X(SDL_bool, SDL_HasColorKey, (SDL_Surface * surface), (surface)) \
  X(void, SDL_HideWindow, (SDL_Window * window), (window)) \
  X(int, SDL_Init, (Uint32 flags), (flags)) \
  X(int, SDL_InitSubSystem, (Uint32 flags), (flags)) \
  X(SDL_bool, SDL_IntersectRect, (const SDL_Rect * A, const SDL_Rect * B, SDL_Rect * result), (A, B, result)) \
  X(int, SDL_LockSurface, (SDL_Surface * surface), (surface)) \
  X(int, SDL_LockTexture, (SDL_Texture * texture, const SDL_Rect * rect, void **pixels, int *pitch), (texture, rect, pixels, pitch)) \
  X(Uint32, SDL_MapRGBA, (const SDL_PixelFormat * format, Uint8 r, Uint8 g, Uint8 b, Uint8 a), (format, r, g, b, a)) \
  X(int, SDL_OpenURL, (const char *url), (url)) \
  X(int, SDL_PollEvent, (SDL_Event * event), (event)) \
  X(void, SDL_PumpEvents, (void), ()) \
  X(int, SDL_QueryTexture, (SDL_Texture * texture, Uint32 * format, int *access, int *w, int *h), (texture, format, access, w, h)) \
  X(void, SDL_QuitSubSystem, (Uint32 flags), (flags)) \
  X(void, SDL_RaiseWindow, (SDL_Window * window), (window)) \
  X(int, SDL_RenderClear, (SDL_Renderer * renderer), (renderer)) \
  X(int, SDL_RenderCopyF, (SDL_Renderer * renderer, SDL_Texture * texture, const SDL_Rect * srcrect, const SDL_FRect * dstrect), (renderer, texture, srcrect, dstrect)) \
  X(int, SDL_RenderFlush, (SDL_Renderer * renderer), (renderer)) \
  X(int, SDL_RenderGeometry, (SDL_Renderer *renderer, SDL_Texture *texture, const SDL_Vertex *vertices, int num_vertices, const int *indices, int num_indices), (renderer, texture, vertices, num_vertices, indices, num_indices)) \
  X(void, SDL_RenderGetScale, (SDL_Renderer * renderer, float *scaleX, float *scaleY), (renderer, scaleX, scaleY)) \
  X(void, SDL_RenderGetViewport, (SDL_Renderer * renderer, SDL_Rect * rect), (renderer, rect)) \
  X(SDL_Window *, SDL_RenderGetWindow, (SDL_Renderer * renderer), (renderer)) \
  X(void, SDL_RenderPresent, (SDL_Renderer * renderer), (renderer)) \
  X(int, SDL_RenderReadPixels, (SDL_Renderer * renderer, const SDL_Rect * rect, Uint32 format, void *pixels, int pitch), (renderer, rect, format, pixels, pitch)) \
  X(int, SDL_RenderSetClipRect, (SDL_Renderer * renderer, const SDL_Rect * rect), (renderer, rect)) \
  X(void, SDL_RestoreWindow, (SDL_Window * window), (window)) \
  X(int, SDL_SetClipboardText, (const char *text), (text)) \
  X(SDL_bool, SDL_SetHint, (const char *name, const char *value), (name, value)) \
  X(int, SDL_SetRenderDrawBlendMode, (SDL_Renderer * renderer, SDL_BlendMode blendMode), (renderer, blendMode)) \
  X(int, SDL_SetRenderDrawColor, (SDL_Renderer * renderer, Uint8 r, Uint8 g, Uint8 b, Uint8 a), (renderer, r, g, b, a)) \
  X(int, SDL_SetSurfaceBlendMode, (SDL_Surface * surface, SDL_BlendMode blendMode), (surface, blendMode)) \
  X(int, SDL_SetTextureAlphaMod, (SDL_Texture * texture, Uint8 alpha), (texture, alpha)) \
  X(int, SDL_SetTextureBlendMode, (SDL_Texture * texture, SDL_BlendMode blendMode), (texture, blendMode)) \
  X(int, SDL_SetTextureColorMod, (SDL_Texture * texture, Uint8 r, Uint8 g, Uint8 b), (texture, r, g, b)) \
  X(int, SDL_SetTextureScaleMode, (SDL_Texture * texture, SDL_ScaleMode scaleMode), (texture, scaleMode)) \
  X(int, SDL_SetWindowFullscreen, (SDL_Window * window, Uint32 flags), (window, flags)) \
  X(void, SDL_SetWindowMinimumSize, (SDL_Window * window, int min_w, int min_h), (window, min_w, min_h)) \
  X(void, SDL_SetWindowPosition, (SDL_Window * window, int x, int y), (window, x, y)) \
  X(void, SDL_SetWindowSize, (SDL_Window * window, int w, int h), (window, w, h)) \
  X(void, SDL_StartTextInput, (void), ()) \
  X(void, SDL_UnlockSurface, (SDL_Surface * surface), (surface)) \
  X(void, SDL_UnlockTexture, (SDL_Texture * texture), (texture)) \
  X(int, SDL_UpdateTexture, (SDL_Texture * texture, const SDL_Rect * rect, const void *pixels, int pitch), (texture, rect, pixels, pitch)) \
  X(int, SDL_UpperBlit, (SDL_Surface * src, const SDL_Rect * srcrect, SDL_Surface * dst, SDL_Rect * dstrect), (src, srcrect, dst, dstrect)) \
  X(int, SDL_UpperBlitScaled, (SDL_Surface * src, const SDL_Rect * srcrect, SDL_Surface * dst, SDL_Rect * dstrect), (src, srcrect, dst, dstrect))

// Kept apart from the SDL list because it fills a table of its own from another library: when
// SDL2_ttf cannot be opened, only these functions fail and SDL2's keep working. A table is cleared
// whole if its library lacks one of the listed names, so an added line makes that function a
// requirement for all the others. On failure no argument is touched: TTF_SizeUTF8 returns -1 and
// leaves *w and *h as they were, TTF_OpenFont returns null, and TTF_CloseFont does nothing.
#define QE_TTF_FUNCTIONS(X) \
  X(void, TTF_CloseFont, (TTF_Font *font), (font)) \
  X(int, TTF_FontAscent, (const TTF_Font *font), (font)) \
  X(TTF_Font *, TTF_OpenFont, (const char *file, int ptsize), (file, ptsize)) \
  X(SDL_Surface *, TTF_RenderUTF8_Blended, (TTF_Font *font, const char *text, SDL_Color fg), (font, text, fg)) \
  X(int, TTF_SizeUTF8, (TTF_Font *font, const char *text, int *w, int *h), (font, text, w, h))
// clang-format on
