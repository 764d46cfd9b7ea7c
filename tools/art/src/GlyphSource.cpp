/*
 * Renders emoji and text with SDL2_ttf and hands them out as Image copies. Open has to succeed
 * first; after that each drawing call takes the lock, renders a surface, converts it and, for
 * emoji, trims it. Single emoji and labels are cached, emoji sequences are rendered anew each
 * time. A failed rendering yields an empty image, not an error.
 */
#include "GlyphSource.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>

// Fonts must be closed before TTF_Quit, which runs only if this object's TTF_Init succeeded. A
// label entry can be null when its font did not open.
GlyphSource::~GlyphSource() {
  if (emoji_) TTF_CloseFont(emoji_);
  for (auto& [size, font] : labelFonts_)
    if (font) TTF_CloseFont(font);
  if (startedTtf_) TTF_Quit();
}

bool GlyphSource::Open(const std::string& emojiFont, const std::string& labelFont,
                       std::string& error) {
  if (TTF_Init() != 0) {
    error = std::string("cannot start SDL2_ttf: ") + TTF_GetError();
    return false;
  }
  startedTtf_ = true;
  emoji_ = TTF_OpenFont(emojiFont.c_str(), kEmojiPointSize);
  if (!emoji_) {
    error = "cannot open emoji font " + emojiFont + ": " + TTF_GetError();
    return false;
  }
  // Only the path is kept here; Label opens the font once for each point size it is asked for.
  labelPath_ = labelFont;
  return true;
}

// Takes ownership of the surface and frees it, also when the conversion fails. Null gives an empty
// image, so a render result can be passed in directly.
Image GlyphSource::FromSurface(SDL_Surface* surface) {
  if (!surface) return {};
  // RGBA32 means the bytes lie in memory as R, G, B, A on any platform, which the indexing below
  // relies on.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(surface);
  if (!rgba) return {};
  Image img(rgba->w, rgba->h);
  SDL_LockSurface(rgba);
  for (int y = 0; y < rgba->h; ++y) {
    // Rows are stepped by pitch because SDL may pad them beyond 4 bytes per pixel.
    const auto* row = static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch;
    for (int x = 0; x < rgba->w; ++x) {
      const Uint8* p = row + 4 * x;
      img.At(x, y) = {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
    }
  }
  SDL_UnlockSurface(rgba);
  SDL_FreeSurface(rgba);
  return img;
}

Image GlyphSource::Trimmed(const Image& img) {
  // The bounds start inside out, so the first visible pixel sets all four; right stays -1 if there
  // is none.
  int left = img.Width(), right = -1, top = img.Height(), bottom = -1;
  for (int y = 0; y < img.Height(); ++y)
    for (int x = 0; x < img.Width(); ++x)
      if (img.At(x, y).a > 0.01f) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
  if (right < 0) return {};
  Image out(right - left + 1, bottom - top + 1);
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x) out.At(x - left, y - top) = img.At(x, y);
  return out;
}

Image GlyphSource::Emoji(std::uint32_t codepoint) {
  std::lock_guard guard(lock_);
  auto it = emojiCache_.find(codepoint);
  if (it != emojiCache_.end()) return it->second;
  Image img;
  if (emoji_ && TTF_GlyphIsProvided32(emoji_, codepoint))
    img = Trimmed(FromSurface(TTF_RenderGlyph32_Blended(emoji_, codepoint, {255, 255, 255, 255})));
  // An empty result is cached too, so a missing glyph is looked up only once.
  emojiCache_[codepoint] = img;
  return img;
}

Image GlyphSource::EmojiText(const std::string& utf8) {
  std::lock_guard guard(lock_);
  if (!emoji_ || utf8.empty()) return {};
  return Trimmed(FromSurface(TTF_RenderUTF8_Blended(emoji_, utf8.c_str(), {255, 255, 255, 255})));
}

Image GlyphSource::Label(const std::string& text, int pointSize) {
  std::lock_guard guard(lock_);
  const auto key = std::make_pair(text, pointSize);
  auto it = labelCache_.find(key);
  if (it != labelCache_.end()) return it->second;
  if (labelPath_.empty()) return {};
  // The reference points into the map, so opening the font below also stores it for later calls at
  // this size.
  TTF_Font*& font = labelFonts_[pointSize];
  if (!font) font = TTF_OpenFont(labelPath_.c_str(), pointSize);
  Image img;
  if (font) img = FromSurface(TTF_RenderUTF8_Blended(font, text.c_str(), {255, 255, 255, 255}));
  labelCache_[key] = img;
  return img;
}
