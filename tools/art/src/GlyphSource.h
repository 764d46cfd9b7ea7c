#pragma once
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "Image.h"

typedef struct _TTF_Font TTF_Font;

// Emoji and label pictures rendered by SDL2_ttf. The colour emoji font has one bitmap
// size (109 points); pictures are scaled when drawn. Safe to share between threads:
// font access is serialised and results are cached.
class GlyphSource {
 public:
  static constexpr int kEmojiPointSize = 109;

  GlyphSource() = default;
  ~GlyphSource();
  GlyphSource(const GlyphSource&) = delete;
  GlyphSource& operator=(const GlyphSource&) = delete;

  // Returns false with `error` set when a font cannot be opened. An empty label font
  // path leaves labels unavailable (Label then returns an empty picture).
  bool Open(const std::string& emojiFont, const std::string& labelFont, std::string& error);

  // The picture of one emoji code point (transparent margins trimmed); empty when the
  // font has no glyph for it.
  Image Emoji(std::uint32_t codepoint);
  // The picture of an emoji given as UTF-8 text (which may be a sequence of several
  // code points); empty when nothing can be drawn.
  Image EmojiText(const std::string& utf8);
  // A line of text in the label font, white, at `pointSize`.
  Image Label(const std::string& text, int pointSize);

 private:
  static Image FromSurface(struct SDL_Surface* surface);
  static Image Trimmed(const Image& img);

  std::mutex lock_;
  bool startedTtf_ = false;
  TTF_Font* emoji_ = nullptr;
  std::string labelPath_;
  std::map<int, TTF_Font*> labelFonts_;
  std::map<std::uint32_t, Image> emojiCache_;
  std::map<std::pair<std::string, int>, Image> labelCache_;
};
