#pragma once
// RenderDevice on an SDL_Renderer (a window's or a software one on a surface).
// Quads go through SDL_RenderGeometry so rotation and scale come for free.
// Textures and rendered text runs are cached; emoji code points in text are
// drawn with the colour emoji font.
#include <optional>
#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <filesystem>
#include <list>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Resources.h"
#include "engine/ui/Canvas.h"
#include "engine/sdl/RenderMemory.h"
#include "engine/ui/RenderDevice.h"
#include "TextureCache.h"

namespace qe {

class PictureDecoder;

class SdlRenderDevice : public RenderDevice {
 public:
  SdlRenderDevice(SDL_Renderer* renderer, const Resources& resources, const Canvas& canvas);
  ~SdlRenderDevice() override;

  TextureInfo Texture(const std::string& resourcePath) override;
  Vec2 MeasureText(const TextStyle& style, const std::string& utf8) override;
  void DrawTexture(const TextureInfo& tex, Rect src, const Quad& dst, Color tint) override;
  void DrawSolid(const Quad& dst, Color color) override;
  void DrawText(const TextStyle& style, const std::string& utf8, const Quad& dst,
                Color color) override;
  void PushClip(Rect canvasRect) override;
  void PopClip() override;

  void BeginFrame(Color clear);
  // Quads sent to the renderer since BeginFrame.
  int drawCalls() const { return drawCalls_; }
  // Rendered text runs kept as textures, within a byte budget.
  TextureCache& textCache() { return textCache_; }
  RenderMemory memory() const;
  static constexpr size_t kTextCacheBytes = 8u << 20;
  // Pictures are kept within this many texture bytes: beyond it, those not
  // drawn in the last frame go, least recently drawn first, and are loaded
  // again when a screen asks for them.
  static constexpr size_t kPictureBytes = 12u << 20;
  void SetPictureBudget(size_t bytes) { pictureBudget_ = bytes; }
  static constexpr size_t kTintCacheBytes = 16u << 20;
  SDL_Renderer* renderer() const { return renderer_; }
  void Prefetch(const std::vector<std::string>& resourcePaths) override;
  // The surface a software renderer made with SDL_CreateSoftwareRenderer
  // draws into (a window's renderer finds its window's surface itself).
  void SetTargetSurface(SDL_Surface* surface) { target_ = surface; }
  // Rotated copies drawn by TriangleRaster (on) or by SDL (off; to compare).
  void EnableOwnRaster(bool on) { ownRaster_ = on; }
  // Quads drawn by TriangleRaster since BeginFrame.
  int ownRasterDraws() const { return ownRasterDraws_; }
  void EnablePrefetch(bool on) { prefetchOn_ = on; }
  // Pictures decoded ahead (the first screen's, while the window was made):
  // a picture loaded for the first time is taken from there when it is listed.
  void DecodedAhead(PictureDecoder* decoder) { ahead_ = decoder; }

 private:
  struct Tex {
    SDL_Texture* texture = nullptr;
    int w = 0, h = 0;
    bool opaque = false;  // every pixel fully opaque: drawn without blending when untinted
    bool linear = false;   // sampled linear when scaled
    bool nearest = false;  // a linear one switched to nearest while drawn texel for pixel
    std::string file;     // where it was loaded from, for tinted copies and reloads
    bool evicted = false; // freed to keep within the budget; loaded again when asked for
    uint64_t used = 0;    // the last frame it was asked for
  };
  static Tex LoadPicture(SDL_Renderer* renderer, const std::string& file);
  static Tex FromSurface(SDL_Renderer* renderer, SDL_Surface* s, bool opaque, const std::string& file);
  // Frees the tint sources once no copies are being made.
  void DropStale();
  // Frees pictures not drawn in the last frame while over the picture budget.
  void TrimPictures();
  void Reload(Tex& t);
  static size_t Bytes(const Tex& t) { return t.texture ? size_t(t.w) * size_t(t.h) * 4 : 0; }
  void LoadAhead();
  struct Segment {
    std::string utf8;
    bool emoji;
  };
  TextureInfo FileTexture(const std::string& file);
  TTF_Font* Font(const std::string& path, int px);
  TTF_Font* EmojiFont();
  // The EmojisNew picture of an emoji's characters (by the emoji catalogue);
  // null when there is none. Kept for the device's life.
  SDL_Surface* EmojiPicture(const std::string& chars);
  int PixelSize(int canvasSize) const;
  static std::vector<Segment> Split(const std::string& utf8);
  SDL_Surface* RenderRun(const TextStyle& style, const std::string& utf8, int px);
  std::optional<TextureCache::Entry> BlendedEntry(SDL_Surface* s);
  const TextureCache::Entry* TextTexture(const TextStyle& style, const std::string& utf8, int px,
                                         SDL_Color bake);
  SDL_Texture* TintedCopy(int id, const Tex& t, SDL_Color tint);
  SDL_Surface* TintSource(const std::string& file);
  bool SteadyTint(const std::string& key);
  int TextPixelSize(const TextStyle& style, const std::string& utf8, int px);
  // Whether the quad shows src texel for pixel: unrotated, unscaled, on whole pixels.
  bool PixelExact(Rect src, const Quad& q) const;
  void ChooseSampling(Tex& t, Rect src, const Quad& q);
  int LargestRaster(const TextStyle& style, const std::string& utf8);
  void Geometry(SDL_Texture* tex, Rect src, int tw, int th, const Quad& q, Color c);
  bool CutCopy(SDL_Texture* tex, Rect src, const SDL_Vertex* v, SDL_Color col);
  SDL_Surface* OwnRasterTarget();
  SDL_Rect OwnRasterClip(const SDL_Surface* out) const;
  bool RasterCopy(SDL_Texture* tex, const SDL_Vertex* v, const int* idx, int count);
  bool RasterFill(const SDL_Vertex* v, SDL_Color col);
  // Whether any of the quad's window-space bounds falls inside the current clip
  // (or the whole output when nothing clips): what lies outside draws nothing.
  bool Visible(const Quad& q) const;
  void ApplyClip();

  SDL_Renderer* renderer_;
  const Resources& resources_;
  const Canvas& canvas_;
  std::vector<Tex> textures_;  // index = id - 1
  size_t pictureBytes_ = 0;
  size_t pictureBudget_ = kPictureBytes;
  size_t picturesFreed_ = 0;
  int pictureLoads_ = 0;
  // The allocator is asked to hand free pages back once this many texture
  // bytes were freed since the last time.
  static constexpr size_t kTrimAfterBytes = 8u << 20;
  size_t freedAtTrim_ = 0;
  void TrimHeap();
  // A picture loaded ahead counts as drawn for this many frames after it.
  static constexpr uint64_t kAheadFrames = 600;
  std::unordered_map<std::string, int> textureIds_;
  std::unordered_map<std::string, std::filesystem::file_time_type> fileStamps_;
  struct OpenFont {
    TTF_Font* font = nullptr;
    uint64_t used = 0;  // the last frame it was asked for
  };
  std::map<std::pair<std::string, int>, OpenFont> fonts_;
  // A font size not asked for in this many frames is closed (with its glyph cache).
  static constexpr uint64_t kFontIdleFrames = 600;
  void CloseIdleFonts();
  TTF_Font* emojiFont_ = nullptr;
  bool emojiTried_ = false;
  bool emojiNamesRead_ = false;
  std::unordered_map<std::string, std::string> emojiNames_;  // characters -> picture name
  std::unordered_map<std::string, SDL_Surface*> emojiPictures_;
  TextureCache textCache_{kTextCacheBytes};
  // Software rendering only: colour-modulated copies cost several times a plain
  // one there, so a tint that holds from frame to frame is baked into a copy.
  bool software_ = false;
  TextureCache tinted_{kTintCacheBytes};
  static constexpr int kCopiesPerFrame = 4;
  static constexpr int kLoadAheadMs = 3;
  static constexpr size_t kTintSources = 4;
  int copiesThisFrame_ = 0;
  std::vector<std::pair<std::string, SDL_Surface*>> tintSources_;
  // Loading ahead (windows only: a headless run seldom draws).
  bool prefetchOn_ = false;
  PictureDecoder* ahead_ = nullptr;
  std::vector<std::string> prefetchQueue_;
  std::unordered_map<std::string, uint64_t> tintSeen_;  // tint key -> frame first asked for
  std::unordered_map<std::string, float> measured_;  // font, pixel size, text -> width
  struct TextScale {
    int px;          // the size of its first draw in `frame`
    int before;      // the size in the frame it was drawn in before that (0: none)
    uint64_t frame;
    int raster;      // the size it was last rasterised at while it changed
  };
  std::unordered_map<std::string, TextScale> lastTextPx_;  // font, size, text -> last drawn
  uint64_t frame_ = 0;
  std::vector<Rect> clips_;
  SDL_Rect visiblePx_{0, 0, 0, 0};  // the clip, or the output, in window pixels
  int outputPixels_ = 0;
  int drawCalls_ = 0;
  SDL_Surface* target_ = nullptr;
  bool ownRaster_ = true;
  int ownRasterDraws_ = 0;
  std::unordered_map<Uint32, SDL_PixelFormat*> formats_;  // texture formats read by RasterCopy
  std::unordered_map<Uint32, bool> fillMatches_;  // surface format -> SolidFill gives SDL's pixels
};

}  // namespace qe
