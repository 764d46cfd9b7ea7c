#include "engine/sdl/OffscreenRenderer.h"

#include <SDL2/SDL.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ScreenPng.h"
#include "SdlLibraries.h"
#include "SdlRenderDevice.h"
#include "engine/Log.h"
#include "engine/ui/UIRenderer.h"

namespace qe {

namespace {

// What OffscreenRenderer::device() hands out: the SDL device, made at the first
// call that needs it (a measure, a draw, a picture), so that a headless run that
// never draws never opens SDL. Forwards every RenderDevice call.
class DeferredDevice : public RenderDevice {
 public:
  explicit DeferredDevice(std::function<SdlRenderDevice*()> make) : make_(std::move(make)) {}
  // The device made, or null again when it is destroyed.
  void Attach(SdlRenderDevice* device) { made_ = device; }

  TextureInfo Texture(const std::string& path) override {
    SdlRenderDevice* d = make_();
    return d ? d->Texture(path) : TextureInfo{};
  }
  // Never makes the device: an offscreen one loads pictures when they are drawn
  // (it does not load ahead), so nothing is lost by asking before it exists.
  void Prefetch(const std::vector<std::string>& paths) override {
    if (made_) made_->Prefetch(paths);
  }
  Vec2 MeasureText(const TextStyle& style, const std::string& utf8) override {
    SdlRenderDevice* d = make_();
    return d ? d->MeasureText(style, utf8) : Vec2{0, float(style.size)};
  }
  void DrawTexture(const TextureInfo& tex, Rect src, const Quad& dst, Color tint) override {
    if (SdlRenderDevice* d = make_()) d->DrawTexture(tex, src, dst, tint);
  }
  void DrawSolid(const Quad& dst, Color color) override {
    if (SdlRenderDevice* d = make_()) d->DrawSolid(dst, color);
  }
  void DrawText(const TextStyle& style, const std::string& utf8, const Quad& dst, Color color) override {
    if (SdlRenderDevice* d = make_()) d->DrawText(style, utf8, dst, color);
  }
  void PushClip(Rect canvasRect) override {
    if (SdlRenderDevice* d = make_()) d->PushClip(canvasRect);
  }
  void PopClip() override {
    if (SdlRenderDevice* d = make_()) d->PopClip();
  }

 private:
  std::function<SdlRenderDevice*()> make_;
  SdlRenderDevice* made_ = nullptr;
};

}  // namespace

struct OffscreenRenderer::Impl {
  const Resources& resources;
  Canvas canvas;
  int width = 0, height = 0;
  bool tried = false;  // whether the SDL renderer was made (or failed to be)
  SDL_Surface* surface = nullptr;
  void* pixels = nullptr;  // the surface's, zeroed by the system page by page when first drawn
  SDL_Renderer* renderer = nullptr;
  std::unique_ptr<SdlRenderDevice> device;
  std::optional<size_t> textBudget, pictureBudget;  // set by the owner; kept across Resize
  bool ownRaster = true;
  DeferredDevice deferred{[this] { return Ready(); }};

  Impl(const Resources& r, int w, int h) : resources(r), width(w), height(h) {}
  ~Impl() { Destroy(); }
  // The SDL device, made at the first call (null when SDL cannot start).
  SdlRenderDevice* Ready() {
    if (!tried) {
      tried = true;
      if (EnsureSdlLibraries(false)) Create();
    }
    return device.get();
  }
  void Destroy() {
    deferred.Attach(nullptr);
    device.reset();
    if (renderer) SDL_DestroyRenderer(renderer);
    if (surface) SDL_FreeSurface(surface);
    std::free(pixels);
    renderer = nullptr;
    surface = nullptr;
    pixels = nullptr;
  }
  void Create() {
    Destroy();
    // Not SDL_CreateRGBSurfaceWithFormat, which clears all 3.7 MB of a 720x1280
    // frame up front: a run that takes no screenshot never touches them.
    pixels = width > 0 && height > 0 ? std::calloc(size_t(width) * height, 4) : nullptr;
    if (pixels)
      surface = SDL_CreateRGBSurfaceWithFormatFrom(pixels, width, height, 32, width * 4, SDL_PIXELFORMAT_RGBA32);
    if (surface) renderer = SDL_CreateSoftwareRenderer(surface);
    if (!renderer) {
      LogError(std::string("offscreen renderer failed: ") + SDL_GetError());
      return;
    }
    device = std::make_unique<SdlRenderDevice>(renderer, resources, canvas);
    if (textBudget) device->textCache().SetBudget(*textBudget);
    if (pictureBudget) device->SetPictureBudget(*pictureBudget);
    device->SetTargetSurface(surface);
    device->EnableOwnRaster(ownRaster);
    deferred.Attach(device.get());
  }
};

OffscreenRenderer::OffscreenRenderer(const Resources& resources, int w, int h)
    : impl_(std::make_unique<Impl>(resources, w, h)) {}

OffscreenRenderer::~OffscreenRenderer() = default;

bool OffscreenRenderer::ok() const { return impl_->Ready() != nullptr; }
Canvas& OffscreenRenderer::canvas() { return impl_->canvas; }
RenderDevice& OffscreenRenderer::device() { return impl_->deferred; }

void OffscreenRenderer::Resize(int w, int h) {
  impl_->width = w;
  impl_->height = h;
  if (impl_->tried) impl_->Create();
}

void OffscreenRenderer::Render(Node* root, Color clear) {
  if (!impl_->Ready()) return;
  impl_->canvas.Fit(root, impl_->surface->w, impl_->surface->h);
  impl_->device->BeginFrame(clear);
  UIRenderer::Draw(root, *impl_->device);
  SDL_RenderPresent(impl_->renderer);
}

int OffscreenRenderer::drawCalls() const { return impl_->device ? impl_->device->drawCalls() : 0; }

size_t OffscreenRenderer::textCacheBytes() const {
  return impl_->device ? impl_->device->textCache().bytes() : 0;
}

void OffscreenRenderer::SetTextCacheBudget(size_t bytes) {
  impl_->textBudget = bytes;
  if (impl_->device) impl_->device->textCache().SetBudget(bytes);
}

void OffscreenRenderer::SetPictureBudget(size_t bytes) {
  impl_->pictureBudget = bytes;
  if (impl_->device) impl_->device->SetPictureBudget(bytes);
}

void OffscreenRenderer::EnableOwnRaster(bool on) {
  impl_->ownRaster = on;
  if (impl_->device) impl_->device->EnableOwnRaster(on);
}

int OffscreenRenderer::ownRasterDraws() const { return impl_->device ? impl_->device->ownRasterDraws() : 0; }

RenderMemory OffscreenRenderer::memory() const {
  return impl_->device ? impl_->device->memory() : RenderMemory{};
}

bool OffscreenRenderer::SavePng(const std::filesystem::path& file) {
  if (!impl_->Ready()) return false;
  std::string error;
  if (!SaveScreenPng(impl_->surface, file, error)) {
    LogError("could not write " + file.string() + ": " + error);
    return false;
  }
  return true;
}

}  // namespace qe
