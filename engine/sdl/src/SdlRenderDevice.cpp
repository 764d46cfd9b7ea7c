#include "SdlRenderDevice.h"

#include <malloc.h>

#include "QuadCut.h"
#include "SolidFill.h"
#include "TriangleRaster.h"

#include <algorithm>
#include <cmath>

#include "ImageLibrary.h"
#include "PictureDecoder.h"
#include "engine/FileText.h"
#include "engine/Log.h"

namespace qe {

namespace {
// The measure and pixel-size memos start over when they grow past this.
constexpr size_t kMemoLimit = 8192;
constexpr int kEmojiStrike = 109;  // the colour emoji font's only bitmap size

SDL_Color ToSdl(Color c) {
  auto b = [](float v) { return Uint8(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); };
  return {b(c.r), b(c.g), b(c.b), b(c.a)};
}

// Decodes one UTF-8 code point at i, advancing i.
uint32_t Next(const std::string& s, size_t& i) {
  unsigned char c = s[i];
  int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
  uint32_t cp = len == 1 ? c : len == 2 ? c & 0x1F : len == 3 ? c & 0x0F : c & 0x07;
  for (int k = 1; k < len && i + k < s.size(); ++k) cp = (cp << 6) | (s[i + k] & 0x3F);
  i += len;
  return cp;
}

bool IsEmoji(uint32_t cp) {
  return (cp >= 0x1F000 && cp <= 0x1FAFF) || (cp >= 0x2600 && cp <= 0x27BF) ||
         (cp >= 0x2B00 && cp <= 0x2BFF) || (cp >= 0x2190 && cp <= 0x21FF) ||
         (cp >= 0x2300 && cp <= 0x23FF) || cp == 0x00A9 || cp == 0x00AE || cp == 0x203C ||
         cp == 0x2049 || cp == 0x2122 || cp == 0x2139 || (cp >= 0x3030 && cp <= 0x303D) ||
         cp == 0x3297 || cp == 0x3299 || (cp >= 0x25AA && cp <= 0x25FE);
}

// Joiners and modifiers stay with the emoji before them.
bool IsEmojiContinuation(uint32_t cp) {
  return cp == 0x200D || cp == 0xFE0F || cp == 0x20E3 || (cp >= 0x1F3FB && cp <= 0x1F3FF) ||
         (cp >= 0xE0020 && cp <= 0xE007F);
}
}  // namespace

SdlRenderDevice::SdlRenderDevice(SDL_Renderer* renderer, const Resources& resources,
                                 const Canvas& canvas)
    : renderer_(renderer), resources_(resources), canvas_(canvas) {
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  SDL_RendererInfo info;
  software_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
}

SdlRenderDevice::~SdlRenderDevice() {
  for (auto& t : textures_)
    if (t.texture) SDL_DestroyTexture(t.texture);
  for (auto& [k, f] : fonts_)
    if (f.font) TTF_CloseFont(f.font);
  if (emojiFont_) TTF_CloseFont(emojiFont_);
  for (auto& [chars, s] : emojiPictures_)
    if (s) SDL_FreeSurface(s);
  for (auto& [file, s] : tintSources_)
    if (s) SDL_FreeSurface(s);
  for (auto& [id, f] : formats_) SDL_FreeFormat(f);
}

void SdlRenderDevice::BeginFrame(Color clear) {
  clips_.clear();
  drawCalls_ = 0;
  ownRasterDraws_ = 0;
  ++frame_;
  DropStale();
  TrimPictures();
  CloseIdleFonts();
  TrimHeap();
  copiesThisFrame_ = 0;
  LoadAhead();
  SDL_RenderSetClipRect(renderer_, nullptr);
  visiblePx_ = {0, 0, 0, 0};
  SDL_GetRendererOutputSize(renderer_, &visiblePx_.w, &visiblePx_.h);
  outputPixels_ = visiblePx_.w * visiblePx_.h;
  SDL_Color c = ToSdl(clear);
  SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, 255);
  SDL_RenderClear(renderer_);
}

namespace {
bool White(SDL_Color c) { return c.r == 255 && c.g == 255 && c.b == 255; }

std::string TintKey(SDL_Color c) {
  return '#' + std::to_string(c.r) + ',' + std::to_string(c.g) + ',' + std::to_string(c.b);
}

// Multiplies the colour channels of a 32-bit surface by c, the way SDL's
// software blitter modulates a copy (alpha is left alone).
void Multiply(SDL_Surface* s, SDL_Color c) {
  const SDL_PixelFormat* f = s->format;
  if (f->BytesPerPixel != 4) return;
  if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
  for (int y = 0; y < s->h; ++y) {
    Uint32* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < s->w; ++x) {
      Uint32 p = row[x];
      Uint32 r = ((p & f->Rmask) >> f->Rshift) * c.r / 255;
      Uint32 g = ((p & f->Gmask) >> f->Gshift) * c.g / 255;
      Uint32 b = ((p & f->Bmask) >> f->Bshift) * c.b / 255;
      row[x] = (p & f->Amask) | (r << f->Rshift) | (g << f->Gshift) | (b << f->Bshift);
    }
  }
  if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
}

// Whether every pixel of a picture is fully opaque (then blending it changes nothing).
bool Opaque(SDL_Surface* s) {
  if (!SDL_ISPIXELFORMAT_ALPHA(s->format->format)) return s->format->palette == nullptr;
  if (s->format->BytesPerPixel != 4 || !s->format->Amask) return false;
  Uint32 mask = s->format->Amask;
  if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
  bool opaque = true;
  for (int y = 0; y < s->h && opaque; ++y) {
    const Uint32* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < s->w; ++x)
      if ((row[x] & mask) != mask) {
        opaque = false;
        break;
      }
  }
  if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
  return opaque;
}

// A texture of the surface's pixels. On the software renderer a picture with
// an alpha channel is made streaming, in the format SDL_CreateTextureFromSurface
// would pick for it, so that its pixels can be read back (for rotated draws,
// see TriangleRaster); for an alpha format SDL's software textures are the
// same either way. Anything else goes through SDL_CreateTextureFromSurface.
SDL_Texture* TextureFrom(SDL_Renderer* renderer, SDL_Surface* s) {
  SDL_RendererInfo info;
  const bool software = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
  const bool listed = software && std::find(info.texture_formats, info.texture_formats + info.num_texture_formats,
                                            s->format->format) != info.texture_formats + info.num_texture_formats;
  if (!listed || !s->format->Amask || SDL_HasColorKey(s) || !TriangleRaster::Covers(s->format, true))
    return SDL_CreateTextureFromSurface(renderer, s);
  SDL_Texture* t = SDL_CreateTexture(renderer, s->format->format, SDL_TEXTUREACCESS_STREAMING, s->w, s->h);
  if (!t) return SDL_CreateTextureFromSurface(renderer, s);
  if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
  const int updated = SDL_UpdateTexture(t, nullptr, s->pixels, s->pitch);
  if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
  if (updated != 0) {
    SDL_DestroyTexture(t);
    return SDL_CreateTextureFromSurface(renderer, s);
  }
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  return t;
}
}  // namespace

SdlRenderDevice::Tex SdlRenderDevice::LoadPicture(SDL_Renderer* renderer, const std::string& file) {
  SDL_Surface* s = ImageLibrary::Get().Load(file);
  if (!s) return {};
  return FromSurface(renderer, s, Opaque(s), file);
}

// Takes the surface.
SdlRenderDevice::Tex SdlRenderDevice::FromSurface(SDL_Renderer* renderer, SDL_Surface* s, bool opaque,
                                                  const std::string& file) {
  Tex t;
  t.file = file;
  t.opaque = opaque;
  t.texture = TextureFrom(renderer, s);
  SDL_FreeSurface(s);
  if (!t.texture) return t;
  SDL_QueryTexture(t.texture, nullptr, nullptr, &t.w, &t.h);
  SDL_SetTextureBlendMode(t.texture, SDL_BLENDMODE_BLEND);
  return t;
}

TextureInfo SdlRenderDevice::Texture(const std::string& path) {
  if (path.rfind("file:", 0) == 0) return FileTexture(path.substr(5));
  auto it = textureIds_.find(path);
  if (it != textureIds_.end()) {
    Tex& t = textures_[it->second - 1];
    if (t.evicted) Reload(t);
    t.used = std::max(t.used, frame_);
    return t.texture ? TextureInfo{it->second, t.w, t.h} : TextureInfo{};
  }
  Tex t;
  if (auto file = resources_.Find(path)) {
    SDL_Surface* ready = ahead_ ? ahead_->Take(file->string()) : nullptr;
    t = ready ? FromSurface(renderer_, ready, Opaque(ready), file->string()) : LoadPicture(renderer_, file->string());
    if (t.texture) {
      SDL_SetTextureScaleMode(t.texture, SDL_ScaleModeLinear);
      t.linear = true;
    } else {
      LogWarning("picture " + path + " could not be loaded: " + SDL_GetError());
    }
  }
  t.used = frame_;
  pictureBytes_ += Bytes(t);
  ++pictureLoads_;
  textures_.push_back(t);
  TrimPictures();
  int id = int(textures_.size());
  textureIds_[path] = id;
  return t.texture ? TextureInfo{id, t.w, t.h} : TextureInfo{};
}

void SdlRenderDevice::Reload(Tex& t) {
  Tex fresh = LoadPicture(renderer_, t.file);
  t.evicted = false;
  t.used = std::max(t.used, frame_);  // in use: the trim below must not take it again
  if (!fresh.texture) {
    LogWarning("picture " + t.file + " could not be loaded again: " + SDL_GetError());
    return;
  }
  SDL_SetTextureScaleMode(fresh.texture, SDL_ScaleModeLinear);
  t.texture = fresh.texture;
  t.nearest = false;
  pictureBytes_ += Bytes(t);
  ++pictureLoads_;
  TrimPictures();
}

void SdlRenderDevice::TrimPictures() {
  if (pictureBytes_ <= pictureBudget_) return;
  std::vector<Tex*> idle;
  for (Tex& t : textures_)
    if (t.texture && !t.file.empty() && t.used + 1 < frame_) idle.push_back(&t);
  std::sort(idle.begin(), idle.end(), [](const Tex* a, const Tex* b) { return a->used < b->used; });
  for (Tex* t : idle) {
    if (pictureBytes_ <= pictureBudget_) break;
    pictureBytes_ -= Bytes(*t);
    picturesFreed_ += Bytes(*t);
    SDL_DestroyTexture(t->texture);
    t->texture = nullptr;
    t->evicted = true;
  }
}

// Freed textures leave holes among the small blocks of the heap; after a screen
// change has freed several megabytes the allocator returns the free pages.
void SdlRenderDevice::TrimHeap() {
  const size_t freed = picturesFreed_ + textCache_.freed() + tinted_.freed();
  if (freed - freedAtTrim_ < kTrimAfterBytes) return;
  freedAtTrim_ = freed;
  malloc_trim(0);
}

RenderMemory SdlRenderDevice::memory() const {
  RenderMemory m;
  for (const Tex& t : textures_)
    if (t.texture) {
      m.pictureBytes += size_t(t.w) * size_t(t.h) * 4;
      ++m.pictures;
    }
  m.pictureLoads = pictureLoads_;
  m.textBytes = textCache_.bytes();
  m.texts = int(textCache_.size());
  m.tintBytes = tinted_.bytes();
  m.tints = int(tinted_.size());
  auto add = [&m](const SDL_Surface* s) {
    if (!s) return;
    m.surfaceBytes += size_t(s->pitch) * size_t(s->h);
    ++m.surfaces;
  };
  for (auto& [chars, s] : emojiPictures_) add(s);
  for (auto& [file, s] : tintSources_) add(s);
  return m;
}

void SdlRenderDevice::Prefetch(const std::vector<std::string>& paths) {
  if (!prefetchOn_) return;
  for (const std::string& path : paths)
    if (path.rfind("file:", 0) != 0 && !textureIds_.count(path) &&
        std::find(prefetchQueue_.begin(), prefetchQueue_.end(), path) == prefetchQueue_.end())
      prefetchQueue_.push_back(path);
}

// Loads queued pictures at the start of a frame, a few milliseconds' worth: the
// screen before the next one (the menu) is light, and nothing is held beyond
// the textures the next screen keeps anyway.
void SdlRenderDevice::LoadAhead() {
  if (prefetchQueue_.empty()) return;
  const Uint64 start = SDL_GetPerformanceCounter();
  const Uint64 budget = SDL_GetPerformanceFrequency() * kLoadAheadMs / 1000;
  while (!prefetchQueue_.empty() && SDL_GetPerformanceCounter() - start < budget) {
    const std::string path = std::move(prefetchQueue_.front());
    prefetchQueue_.erase(prefetchQueue_.begin());
    if (TextureInfo info = Texture(path))
      textures_[info.id - 1].used = std::max(textures_[info.id - 1].used, frame_ + kAheadFrames);
  }
}

void SdlRenderDevice::DropStale() {
  if (copiesThisFrame_ == 0 && !tintSources_.empty()) {
    for (auto& [f, s] : tintSources_)
      if (s) SDL_FreeSurface(s);
    tintSources_.clear();
  }
}

// A picture file written at run time (a screenshot): loaded on first use and
// again whenever the file's modification time changes.
TextureInfo SdlRenderDevice::FileTexture(const std::string& file) {
  std::error_code ec;
  auto stamp = std::filesystem::last_write_time(file, ec);
  if (ec) return {};
  std::string key = "file:" + file;
  auto it = textureIds_.find(key);
  if (it != textureIds_.end() && fileStamps_[key] == stamp) {
    const Tex& t = textures_[it->second - 1];
    return t.texture ? TextureInfo{it->second, t.w, t.h} : TextureInfo{};
  }
  Tex t = LoadPicture(renderer_, file);
  t.file.clear();  // it changes under the same id: no tinted copies of it, never evicted
  fileStamps_[key] = stamp;
  pictureBytes_ += Bytes(t);
  if (it != textureIds_.end()) {
    Tex& old = textures_[it->second - 1];
    pictureBytes_ -= Bytes(old);
    if (old.texture) SDL_DestroyTexture(old.texture);
    old = t;
    return t.texture ? TextureInfo{it->second, t.w, t.h} : TextureInfo{};
  }
  textures_.push_back(t);
  int id = int(textures_.size());
  textureIds_[key] = id;
  return t.texture ? TextureInfo{id, t.w, t.h} : TextureInfo{};
}

int SdlRenderDevice::PixelSize(int canvasSize) const {
  return std::max(1, int(std::lround(canvasSize * canvas_.scale())));
}

TTF_Font* SdlRenderDevice::Font(const std::string& path, int px) {
  auto key = std::make_pair(path, px);
  auto it = fonts_.find(key);
  if (it != fonts_.end()) {
    it->second.used = frame_;
    return it->second.font;
  }
  TTF_Font* f = nullptr;
  if (auto file = resources_.Find(path)) f = TTF_OpenFont(file->string().c_str(), px);
  if (!f) {
    // Fall back to any face we ship so text never disappears.
    for (const char* alt : {"Fonts/Lato-Regular", "Fonts/Quicksand-Bold"})
      if (auto file = resources_.Find(alt); !f && file) f = TTF_OpenFont(file->string().c_str(), px);
    if (fonts_.empty()) LogWarning("font " + path + " not found; using a fallback");
  }
  fonts_[key] = {f, frame_};
  return f;
}

// Sizes used once (a word zooming in passes through several) keep a face and a
// glyph cache each; those not used for a while are closed, and opened again if
// asked for. Widths already measured stay in the measure memo.
void SdlRenderDevice::CloseIdleFonts() {
  if (frame_ % kFontIdleFrames != 0) return;
  for (auto it = fonts_.begin(); it != fonts_.end();) {
    if (it->second.font && it->second.used + kFontIdleFrames < frame_) {
      TTF_CloseFont(it->second.font);
      it = fonts_.erase(it);
    } else {
      ++it;
    }
  }
}

namespace {
// Text may carry an emoji with or without its presentation selector.
std::string WithoutSelector(std::string s) {
  for (size_t at; (at = s.find("\xEF\xB8\x8F")) != std::string::npos;) s.erase(at, 3);
  return s;
}
}  // namespace

SDL_Surface* SdlRenderDevice::EmojiPicture(const std::string& chars) {
  if (!emojiNamesRead_) {
    emojiNamesRead_ = true;
    std::string why;
    auto file = resources_.Find("Emoji/catalogue");
    std::optional<std::string> text = file ? ReadFileText(*file, &why) : std::nullopt;
    nlohmann::json cat = text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
    if (cat.is_object())
      for (auto& [name, e] : cat.items())
        if (e.is_object() && e.contains("chars") && e["chars"].is_string())
          emojiNames_[WithoutSelector(e["chars"].get<std::string>())] = name;
  }
  const std::string key = WithoutSelector(chars);
  if (auto it = emojiPictures_.find(key); it != emojiPictures_.end()) return it->second;
  SDL_Surface* picture = nullptr;
  if (auto name = emojiNames_.find(key); name != emojiNames_.end())
    if (auto file = resources_.Find("EmojisNew/" + name->second)) picture = ImageLibrary::Get().Load(file->string());
  emojiPictures_[key] = picture;
  return picture;
}

TTF_Font* SdlRenderDevice::EmojiFont() {
  if (emojiTried_) return emojiFont_;
  emojiTried_ = true;
  if (auto file = resources_.Find("Fonts/NotoColorEmoji"))
    emojiFont_ = TTF_OpenFont(file->string().c_str(), kEmojiStrike);
  if (!emojiFont_) LogWarning("no picture and no colour emoji font for an emoji in a text: it is left out");
  return emojiFont_;
}

std::vector<SdlRenderDevice::Segment> SdlRenderDevice::Split(const std::string& s) {
  std::vector<Segment> out;
  size_t i = 0;
  while (i < s.size()) {
    size_t start = i;
    uint32_t cp = Next(s, i);
    bool emoji = IsEmoji(cp);
    if (emoji) {
      // Take the continuation code points (and a joined next emoji) along.
      while (i < s.size()) {
        size_t j = i;
        uint32_t nx = Next(s, j);
        if (IsEmojiContinuation(nx)) {
          i = j;
          if (nx == 0x200D && i < s.size()) Next(s, i);
          continue;
        }
        if (nx >= 0x1F1E6 && nx <= 0x1F1FF && cp >= 0x1F1E6 && cp <= 0x1F1FF) {
          i = j;  // regional indicator pair (a flag)
          cp = 0;
          continue;
        }
        break;
      }
    }
    std::string piece = s.substr(start, i - start);
    if (!out.empty() && out.back().emoji == emoji && !emoji)
      out.back().utf8 += piece;
    else
      out.push_back({piece, emoji});
  }
  return out;
}

Vec2 SdlRenderDevice::MeasureText(const TextStyle& style, const std::string& utf8) {
  int px = PixelSize(style.size);
  // Labels are measured every frame they are laid out: the widths are kept.
  std::string key = style.font + '\x1f' + std::to_string(px) + '\x1f' + utf8;
  if (auto it = measured_.find(key); it != measured_.end())
    return {it->second / canvas_.scale(), float(style.size)};
  if (measured_.size() >= kMemoLimit) measured_.clear();
  float w = 0;
  for (auto& seg : Split(utf8)) {
    if (seg.emoji) {
      w += px * 1.0625f;  // emoji pictures are 136 x 128
      continue;
    }
    int sw = 0, sh = 0;
    if (TTF_Font* f = Font(style.font, px)) TTF_SizeUTF8(f, seg.utf8.c_str(), &sw, &sh);
    w += float(sw);
  }
  measured_[key] = w;
  return {w / canvas_.scale(), float(style.size)};
}

namespace {
// A run of one piece that fills its line, in the run's format: the same pixels as
// blitting it into a cleared run, without the clearing and the general blitter,
// which took milliseconds for a praise word growing in (thousands of pixels
// wide). Null (the piece kept) when it is not a 32-bit ARGB surface.
SDL_Surface* Reordered(SDL_Surface* piece) {
  if (piece->format->format != SDL_PIXELFORMAT_ARGB8888 || SDL_MUSTLOCK(piece)) return nullptr;
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, piece->w, piece->h, 32, SDL_PIXELFORMAT_ABGR8888);
  if (!out) return nullptr;
  for (int y = 0; y < piece->h; ++y) {
    const Uint32* from = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(piece->pixels) + y * piece->pitch);
    Uint32* to = reinterpret_cast<Uint32*>(static_cast<Uint8*>(out->pixels) + y * out->pitch);
    for (int x = 0; x < piece->w; ++x) {
      const Uint32 p = from[x];  // 0xAARRGGBB to 0xAABBGGRR
      to[x] = (p & 0xFF00FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16);
    }
  }
  SDL_FreeSurface(piece);
  return out;
}
}  // namespace

SDL_Surface* SdlRenderDevice::RenderRun(const TextStyle& style, const std::string& utf8, int px) {
  std::vector<SDL_Surface*> parts;
  int width = 0, height = px;
  TTF_Font* font = Font(style.font, px);
  int ascent = font ? TTF_FontAscent(font) : px;
  for (auto& seg : Split(utf8)) {
    SDL_Surface* s = nullptr;
    if (seg.emoji) {
      // The emoji's own picture (the same art as the tiles), 136 x 128 like the
      // font's glyphs; the colour emoji font only when there is none.
      if (SDL_Surface* pic = EmojiPicture(seg.utf8)) {
        const int w = int(std::lround(px * 1.0625));
        s = SDL_CreateRGBSurfaceWithFormat(0, std::max(1, w), px, 32, SDL_PIXELFORMAT_RGBA32);
        if (s) {
          SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 0, 0, 0, 0));
          SDL_Rect dst{(w - px) / 2, 0, px, px};
          SDL_SetSurfaceBlendMode(pic, SDL_BLENDMODE_NONE);
          SDL_BlitScaled(pic, nullptr, s, &dst);
        }
      } else if (TTF_Font* ef = EmojiFont()) {
        SDL_Surface* big = TTF_RenderUTF8_Blended(ef, seg.utf8.c_str(), {255, 255, 255, 255});
        if (big) {
          int h = px, w = int(std::lround(px * double(big->w) / std::max(1, big->h)));
          s = SDL_CreateRGBSurfaceWithFormat(0, std::max(1, w), h, 32, SDL_PIXELFORMAT_RGBA32);
          SDL_SetSurfaceBlendMode(big, SDL_BLENDMODE_NONE);
          SDL_BlitScaled(big, nullptr, s, nullptr);
          SDL_FreeSurface(big);
        }
      }
    } else if (font) {
      s = TTF_RenderUTF8_Blended(font, seg.utf8.c_str(), {255, 255, 255, 255});
    }
    if (!s) continue;
    width += s->w;
    height = std::max(height, s->h);
    parts.push_back(s);
  }
  if (parts.empty()) return nullptr;
  if (parts.size() == 1 && parts[0]->w == width && parts[0]->h == height)
    if (SDL_Surface* out = Reordered(parts[0])) return out;
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, std::max(1, width), height, 32,
                                                    SDL_PIXELFORMAT_RGBA32);
  SDL_FillRect(out, nullptr, SDL_MapRGBA(out->format, 0, 0, 0, 0));
  int x = 0;
  for (SDL_Surface* s : parts) {
    SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
    // Emoji sit on the text's baseline area: centre them on the ascent.
    int y = s->h >= height ? 0 : std::max(0, (ascent - s->h) / 2 + (height - ascent) / 4);
    SDL_Rect dst{x, y, s->w, s->h};
    SDL_BlitSurface(s, nullptr, out, &dst);
    x += s->w;
    SDL_FreeSurface(s);
  }
  return out;
}

// A run's texture at px, its colours multiplied by `bake` (white: as rendered).
// A blended texture of the surface for the caches; the surface is freed.
std::optional<TextureCache::Entry> SdlRenderDevice::BlendedEntry(SDL_Surface* s) {
  TextureCache::Entry e;
  e.texture = TextureFrom(renderer_, s);
  e.w = s->w;
  e.h = s->h;
  SDL_FreeSurface(s);
  if (!e.texture) return std::nullopt;
  SDL_SetTextureBlendMode(e.texture, SDL_BLENDMODE_BLEND);
  return e;
}

const TextureCache::Entry* SdlRenderDevice::TextTexture(const TextStyle& style,
                                                    const std::string& utf8, int px,
                                                    SDL_Color bake) {
  std::string key = style.font + '\x1f' + std::to_string(px) + '\x1f' + utf8;
  if (!White(bake)) key += TintKey(bake);
  if (const TextureCache::Entry* hit = textCache_.Find(key, frame_)) return hit;
  SDL_Surface* s = RenderRun(style, utf8, px);
  if (!s) return nullptr;
  if (!White(bake)) Multiply(s, bake);
  std::optional<TextureCache::Entry> t = BlendedEntry(s);
  if (!t) return nullptr;
  return textCache_.Insert(key, *t, frame_);
}

namespace {
// The sizes a changing run is rasterised at, each about sqrt(2) times the one
// before: the smallest of them at or above px.
int RasterStep(int px) {
  double step = 8;
  while (step < px) step *= 1.41421356;
  return int(std::ceil(step));
}
}  // namespace

// The pixel size to rasterise a run at: its on-screen size when that holds
// still, but while its scale changes from frame to frame (a word that grows or
// shrinks in) a raster at most one step (sqrt 2) larger, drawn scaled down, so
// that it is rasterised a few times and not at every size it passes through.
// Whether it changes is judged by its first draw in each frame, so that its
// shadow (drawn first, at the same size) and a second copy at another size in
// the same frame get the same answer.
int SdlRenderDevice::TextPixelSize(const TextStyle& style, const std::string& utf8, int px) {
  if (px == PixelSize(style.size)) return px;
  auto keyAt = [&](int size) { return style.font + '\x1f' + std::to_string(size) + '\x1f' + utf8; };
  std::string key = keyAt(style.size);
  if (lastTextPx_.size() >= kMemoLimit) lastTextPx_.clear();
  auto [it, first] = lastTextPx_.try_emplace(key, TextScale{px, 0, frame_, 0});
  TextScale& scale = it->second;
  if (!first && scale.frame != frame_) scale = {px, scale.px, frame_, scale.raster};
  const bool still = scale.before == scale.px;
  if (still) {
    if (px == scale.px) scale.raster = px;
    return px;
  }
  if (textCache_.Find(keyAt(px), frame_)) return px;
  // Until it is seen holding still, a run is rasterised at most as large as the
  // whole window (a word zooming in from far larger than the screen).
  const int cap = std::max(1, LargestRaster(style, utf8));
  const int target = std::min(px, cap);
  if (scale.before == 0) {
    if (px == scale.px) scale.raster = target;
    return target;
  }
  const bool near = scale.raster >= target && scale.raster * 1000 <= target * 1415;
  if (!near || !textCache_.Find(keyAt(scale.raster), frame_))
    scale.raster = std::min(RasterStep(target), std::max(target, cap));
  return scale.raster;
}

// The pixel size at which a run's raster covers as many pixels as the window.
int SdlRenderDevice::LargestRaster(const TextStyle& style, const std::string& utf8) {
  const int base = PixelSize(style.size);
  const double width = double(MeasureText(style, utf8).x) * canvas_.scale();  // pixels at base
  if (width <= 0 || outputPixels_ <= 0) return 1 << 20;
  // A run's raster is about 1.3 times its pixel size tall.
  return int(std::sqrt(double(outputPixels_) * base / (width * 1.3)));
}

// Whether a tint was asked for already in an earlier frame: one that changes
// every frame (a colour tween) is drawn modulated, never baked.
bool SdlRenderDevice::SteadyTint(const std::string& key) {
  if (tintSeen_.size() >= kMemoLimit) tintSeen_.clear();
  auto [it, first] = tintSeen_.try_emplace(key, frame_);
  return !first && it->second != frame_;
}

// A copy of a picture with its colours multiplied by the tint, made once the
// tint holds steady; null while it does not (or the picture has no file).
SDL_Texture* SdlRenderDevice::TintedCopy(int id, const Tex& t, SDL_Color tint) {
  std::string key = std::to_string(id) + TintKey(tint);
  if (const TextureCache::Entry* hit = tinted_.Find(key, frame_)) return hit->texture;
  if (t.file.empty() || !SteadyTint(key)) return nullptr;
  // A screen that comes up with many tints (the stage list's tiles) bakes them
  // over a few frames; until then a tint is drawn modulated, which looks the same.
  if (copiesThisFrame_ >= kCopiesPerFrame) return nullptr;
  ++copiesThisFrame_;
  SDL_Surface* source = TintSource(t.file);
  SDL_Surface* s = source ? SDL_DuplicateSurface(source) : nullptr;
  if (!s) return nullptr;
  Multiply(s, tint);
  std::optional<TextureCache::Entry> e = BlendedEntry(s);
  if (!e) return nullptr;
  SDL_SetTextureScaleMode(e->texture, SDL_ScaleModeLinear);
  return tinted_.Insert(key, *e, frame_)->texture;
}

// The picture's pixels for tinted copies, decoded once for all its tints: the
// last few pictures are kept.
SDL_Surface* SdlRenderDevice::TintSource(const std::string& file) {
  for (auto& [f, s] : tintSources_)
    if (f == file) return s;
  SDL_Surface* loaded = ImageLibrary::Get().Load(file);
  SDL_Surface* s = loaded ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
  if (loaded) SDL_FreeSurface(loaded);
  if (!s) return nullptr;
  if (tintSources_.size() >= kTintSources) {
    if (tintSources_.front().second) SDL_FreeSurface(tintSources_.front().second);
    tintSources_.erase(tintSources_.begin());
  }
  tintSources_.emplace_back(file, s);
  return s;
}

bool SdlRenderDevice::Visible(const Quad& q) const {
  Rect r = q.local;
  Vec2 corners[4] = {{r.x, r.y}, {r.x + r.w, r.y}, {r.x + r.w, r.y + r.h}, {r.x, r.y + r.h}};
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  for (Vec2 c : corners) {
    Vec2 p = canvas_.CanvasToWindow(q.toCanvas.Apply(c));
    x0 = std::min(x0, p.x);
    y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x);
    y1 = std::max(y1, p.y);
  }
  // A pixel's margin keeps quads that only touch the edge after rounding.
  const SDL_Rect& v = visiblePx_;
  return x1 >= float(v.x) - 1 && y1 >= float(v.y) - 1 && x0 <= float(v.x + v.w) + 1 &&
         y0 <= float(v.y + v.h) + 1 && v.w > 0 && v.h > 0;
}

void SdlRenderDevice::Geometry(SDL_Texture* tex, Rect src, int tw, int th, const Quad& q, Color c) {
  // Fully transparent (alpha rounds to 0 of 255) or outside the visible area:
  // such a quad would leave every pixel as it is.
  if (ToSdl(c).a == 0 || !Visible(q)) return;
  Rect r = q.local;
  Vec2 corners[4] = {{r.x, r.y + r.h}, {r.x + r.w, r.y + r.h}, {r.x + r.w, r.y}, {r.x, r.y}};
  float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
  if (tex && tw > 0 && th > 0) {
    u0 = src.x / tw;
    v0 = src.y / th;
    u1 = (src.x + src.w) / tw;
    v1 = (src.y + src.h) / th;
  }
  float uv[4][2] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
  SDL_Color col = ToSdl(c);
  SDL_Vertex v[4];
  // Unrotated quads snap to whole pixels so that the pieces of a sliced picture
  // meet without hairline gaps at fractional scales.
  bool axisAligned = q.toCanvas.b == 0 && q.toCanvas.c == 0;
  for (int i = 0; i < 4; ++i) {
    Vec2 p = canvas_.CanvasToWindow(q.toCanvas.Apply(corners[i]));
    if (axisAligned) p = {std::round(p.x), std::round(p.y)};
    v[i].position = {p.x, p.y};
    v[i].color = col;
    v[i].tex_coord = {uv[i][0], uv[i][1]};
  }
  static const int idx[6] = {0, 1, 2, 0, 2, 3};
  const bool drawn = software_ && (tex ? (axisAligned ? CutCopy(tex, src, v, col) : RasterCopy(tex, v, idx, 6))
                                       : axisAligned && RasterFill(v, col));
  if (!drawn) SDL_RenderGeometry(renderer_, tex, v, 4, idx, 6);
  ++drawCalls_;
}

// The surface the software renderer draws into, once what it has queued is
// drawn, when the device's own rasterisers may draw there directly (not into a
// texture, nor through a scale or an offset viewport); else null.
SDL_Surface* SdlRenderDevice::OwnRasterTarget() {
  if (!ownRaster_ || SDL_GetRenderTarget(renderer_)) return nullptr;
  float scaleX = 0, scaleY = 0;
  SDL_RenderGetScale(renderer_, &scaleX, &scaleY);
  SDL_Rect viewport;
  SDL_RenderGetViewport(renderer_, &viewport);
  if (scaleX != 1 || scaleY != 1 || viewport.x != 0 || viewport.y != 0) return nullptr;
  SDL_RenderFlush(renderer_);  // what was queued before lies below
  SDL_Window* window = SDL_RenderGetWindow(renderer_);
  return target_ ? target_ : window ? SDL_GetWindowSurface(window) : nullptr;
}

SDL_Rect SdlRenderDevice::OwnRasterClip(const SDL_Surface* out) const {
  return clips_.empty() ? SDL_Rect{0, 0, out->w, out->h} : visiblePx_;
}

// On the software renderer, a rotated copy of a texture whose pixels can be
// read is drawn by TriangleRaster: the same pixels as SDL's triangle
// rasteriser, in a fraction of its time. False when it cannot be (then SDL
// draws it).
bool SdlRenderDevice::RasterCopy(SDL_Texture* tex, const SDL_Vertex* v, const int* idx, int count) {
  Uint32 format = 0;
  int access = 0, w = 0, h = 0;
  if (SDL_QueryTexture(tex, &format, &access, &w, &h) != 0 || access != SDL_TEXTUREACCESS_STREAMING) return false;
  SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
  SDL_GetTextureBlendMode(tex, &blend);
  SDL_Surface* out = OwnRasterTarget();
  if (!out) return false;
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(tex, nullptr, &pixels, &pitch) != 0) return false;
  SDL_PixelFormat*& f = formats_[format];
  if (!f) f = SDL_AllocFormat(format);
  const TriangleRaster::Source source{pixels, pitch, w, h, f};
  const bool done = f && TriangleRaster::Draw(source, out, OwnRasterClip(out), v, idx, count, blend);
  SDL_UnlockTexture(tex);
  ownRasterDraws_ += done;
  return done;
}

// On the software renderer, a solid rectangle (a dim over the window) is
// blended by SolidFill, once it has been seen to give SDL's own pixels for the
// surface's format. (The renderer's draw blend mode is always BLEND: set once
// when the device is made.)
bool SdlRenderDevice::RasterFill(const SDL_Vertex* v, SDL_Color col) {
  // SDL takes a quad as a rectangle (and fills it as SolidFill does) only in
  // this corner order: top left, top right, bottom right, bottom left; a
  // mirrored one goes through its triangles, and an empty one is left to SDL.
  const float x0 = v[0].position.x, y0 = v[0].position.y, x1 = v[2].position.x, y1 = v[2].position.y;
  const bool ordered = v[1].position.x == x1 && v[1].position.y == y0 && v[3].position.x == x0 &&
                       v[3].position.y == y1 && x1 > x0 && y1 > y0;
  SDL_Surface* out = ordered ? OwnRasterTarget() : nullptr;
  if (!out) return false;
  auto [known, first] = fillMatches_.try_emplace(out->format->format, false);
  if (first) known->second = SolidFill::MatchesSdl(out->format->format);
  if (!known->second) return false;
  const SDL_Rect rect{int(x0), int(y0), int(x1) - int(x0), int(y1) - int(y0)};
  const bool done = SolidFill::Blend(out, rect, OwnRasterClip(out), col);
  ownRasterDraws_ += done;
  return done;
}

// On the software renderer, a scaled copy that reaches past the output is drawn
// as the part of it that the output shows (see QuadCut): SDL would otherwise
// stretch the whole copy into a scratch surface first. The copy goes through
// SDL_RenderCopyF as SDL's own handling of a rectangular quad does, with the
// vertex colour as the texture's modulation. False when there is nothing to
// cut (a copy inside the output, unscaled or mirrored, or a fractional source).
bool SdlRenderDevice::CutCopy(SDL_Texture* tex, Rect src, const SDL_Vertex* v, SDL_Color col) {
  const SDL_FPoint a = v[0].position, b = v[2].position;  // top left, bottom right
  int outW = 0, outH = 0;
  SDL_GetRendererOutputSize(renderer_, &outW, &outH);
  if (b.x <= a.x || b.y <= a.y) return false;
  if (a.x >= 0 && a.y >= 0 && b.x <= float(outW) && b.y <= float(outH)) return false;
  if (b.x - a.x == src.w && b.y - a.y == src.h) return false;  // clipped as it is, unscaled
  auto whole = [](float f) { return f == std::round(f); };
  if (!whole(src.x) || !whole(src.y) || !whole(src.w) || !whole(src.h)) return false;
  const int sx = int(src.x), sy = int(src.y);
  const QuadCut x = QuadCut::Axis(a.x, b.x, sx, sx + int(src.w), 0, float(outW));
  const QuadCut y = QuadCut::Axis(a.y, b.y, sy, sy + int(src.h), 0, float(outH));
  const SDL_Rect s{x.texel0, y.texel0, x.texel1 - x.texel0, y.texel1 - y.texel0};
  const SDL_FRect d{float(x.pixel0), float(y.pixel0), float(x.pixel1 - x.pixel0),
                    float(y.pixel1 - y.pixel0)};
  if (s.w <= 0 || s.h <= 0 || d.w <= 0 || d.h <= 0) return false;
  Uint8 r, g, bl, al;
  SDL_GetTextureColorMod(tex, &r, &g, &bl);
  SDL_GetTextureAlphaMod(tex, &al);
  SDL_SetTextureColorMod(tex, col.r, col.g, col.b);
  SDL_SetTextureAlphaMod(tex, col.a);
  SDL_RenderCopyF(renderer_, tex, &s, &d);
  SDL_SetTextureColorMod(tex, r, g, bl);
  SDL_SetTextureAlphaMod(tex, al);
  return true;
}

bool SdlRenderDevice::PixelExact(Rect src, const Quad& q) const {
  if (q.toCanvas.b != 0 || q.toCanvas.c != 0) return false;
  auto whole = [](float v) { return v == std::round(v); };
  if (!whole(src.x) || !whole(src.y) || !whole(src.w) || !whole(src.h)) return false;
  // The same snapping as Geometry's: the corners on whole pixels.
  Rect r = q.local;
  Vec2 p0 = canvas_.CanvasToWindow(q.toCanvas.Apply({r.x, r.y}));
  Vec2 p1 = canvas_.CanvasToWindow(q.toCanvas.Apply({r.x + r.w, r.y + r.h}));
  return std::fabs(std::round(p1.x) - std::round(p0.x)) == src.w &&
         std::fabs(std::round(p1.y) - std::round(p0.y)) == src.h;
}

// A picture drawn texel for pixel looks the same sampled nearest or linear, and
// nearest costs a GL rasteriser (Mesa's llvmpipe) about half as much per pixel.
// Only large quads switch a texture to nearest, so that a sliced panel, whose
// corners are exact and whose middle is stretched, never flips within a frame;
// any quad that is not exact switches it back. The queued draws are flushed
// first: they must keep the sampling they were queued with.
void SdlRenderDevice::ChooseSampling(Tex& t, Rect src, const Quad& q) {
  constexpr float kLargeQuad = 256 * 256;
  if (!t.linear) return;
  const bool exact = PixelExact(src, q);
  const bool want = exact ? (t.nearest || src.w * src.h >= kLargeQuad) : false;
  if (want == t.nearest) return;
  SDL_RenderFlush(renderer_);
  SDL_SetTextureScaleMode(t.texture, want ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
  t.nearest = want;
}

void SdlRenderDevice::DrawTexture(const TextureInfo& info, Rect src, const Quad& dst, Color tint) {
  if (!info || info.id > int(textures_.size())) return;
  Tex& t = textures_[info.id - 1];
  if (t.evicted) Reload(t);
  if (!t.texture) return;
  t.used = std::max(t.used, frame_);
  if (src.w <= 0 || src.h <= 0) src = {0, 0, float(t.w), float(t.h)};
  // An opaque picture drawn at full alpha covers what is below exactly as a
  // blend would, without the per-pixel blending.
  SDL_Texture* texture = t.texture;
  SDL_Color c = ToSdl(tint);
  if (software_ && !White(c) && c.a != 0)
    if (SDL_Texture* copy = TintedCopy(info.id, t, c)) {
      texture = copy;
      tint = {1, 1, 1, tint.a};
    }
  if (t.opaque)
    SDL_SetTextureBlendMode(texture, c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  if (!software_ && c.a != 0) ChooseSampling(t, src, dst);
  Geometry(texture, src, t.w, t.h, dst, tint);
}

void SdlRenderDevice::DrawSolid(const Quad& dst, Color color) {
  Geometry(nullptr, {}, 0, 0, dst, color);
}

void SdlRenderDevice::DrawText(const TextStyle& style, const std::string& utf8, const Quad& dst,
                               Color color) {
  if (utf8.empty() || ToSdl(color).a == 0) return;
  // Text outside the visible area is not even rasterised. The glyphs may reach
  // past the measured box (ascenders, emoji), so the test box is grown by its height.
  Rect grown{dst.local.x - dst.local.h, dst.local.y - dst.local.h, dst.local.w + 2 * dst.local.h,
             3 * dst.local.h};
  if (!Visible({dst.toCanvas, grown})) return;
  // Rasterise at the on-screen pixel size of the transformed quad for sharp text.
  Vec2 sc = dst.toCanvas.ScaleFactors();
  int onScreen = PixelSize(int(std::lround(style.size * std::max(0.05f, sc.y))));
  int px = TextPixelSize(style, utf8, onScreen);
  // A steady colour is baked into the run's texture on the software renderer
  // (not while the run's size changes: that raster is a passing one).
  SDL_Color c = ToSdl(color);
  SDL_Color bake{255, 255, 255, 255};
  if (software_ && !White(c) && px == onScreen &&
      SteadyTint(style.font + '\x1f' + std::to_string(px) + '\x1f' + utf8 + TintKey(c))) {
    bake = c;
    color = {1, 1, 1, color.a};
  }
  const TextureCache::Entry* t = TextTexture(style, utf8, px, bake);
  if (!t) return;
  // Texture pixels per canvas unit of the quad: the texture fills the run's box
  // whatever size it was rasterised at.
  float unit = canvas_.scale() * std::max(0.05f, sc.y) * float(px) / float(onScreen);
  Rect box = dst.local;
  float w = t->w / unit, h = t->h / unit;
  Quad q{dst.toCanvas, {box.x, box.y + (box.h - h) / 2, w, h}};
  Geometry(t->texture, {0, 0, float(t->w), float(t->h)}, t->w, t->h, q, color);
}

void SdlRenderDevice::ApplyClip() {
  if (clips_.empty()) {
    SDL_RenderSetClipRect(renderer_, nullptr);
    visiblePx_ = {0, 0, 0, 0};
    SDL_GetRendererOutputSize(renderer_, &visiblePx_.w, &visiblePx_.h);
    return;
  }
  Rect c = clips_.back();
  Vec2 tl = canvas_.CanvasToWindow({c.x, c.y + c.h});
  SDL_Rect r{int(std::floor(tl.x)), int(std::floor(tl.y)), int(std::ceil(c.w * canvas_.scale())),
             int(std::ceil(c.h * canvas_.scale()))};
  SDL_RenderSetClipRect(renderer_, &r);
  visiblePx_ = r;
}

void SdlRenderDevice::PushClip(Rect c) {
  if (!clips_.empty()) {
    Rect p = clips_.back();
    float x0 = std::max(c.x, p.x), y0 = std::max(c.y, p.y);
    float x1 = std::min(c.x + c.w, p.x + p.w), y1 = std::min(c.y + c.h, p.y + p.h);
    c = {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
  }
  clips_.push_back(c);
  ApplyClip();
}

void SdlRenderDevice::PopClip() {
  if (!clips_.empty()) clips_.pop_back();
  ApplyClip();
}

}  // namespace qe
