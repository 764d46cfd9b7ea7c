#include "engine/sdl/OffscreenRenderer.h"

#include <SDL2/SDL.h>

#include <cstdlib>

#include "ScreenPng.h"
#include "SdlLibraries.h"
#include "SdlRenderDevice.h"
#include "engine/Log.h"
#include "engine/ui/UIRenderer.h"

namespace qe {

struct OffscreenRenderer::Impl {
  const Resources& resources;
  Canvas canvas;
  SDL_Surface* surface = nullptr;
  void* pixels = nullptr;  // the surface's, zeroed by the system page by page when first drawn
  SDL_Renderer* renderer = nullptr;
  std::unique_ptr<SdlRenderDevice> device;

  explicit Impl(const Resources& r) : resources(r) {}
  ~Impl() { Destroy(); }
  void Destroy() {
    device.reset();
    if (renderer) SDL_DestroyRenderer(renderer);
    if (surface) SDL_FreeSurface(surface);
    std::free(pixels);
    renderer = nullptr;
    surface = nullptr;
    pixels = nullptr;
  }
  void Create(int w, int h) {
    Destroy();
    // Not SDL_CreateRGBSurfaceWithFormat, which clears all 3.7 MB of a 720x1280
    // frame up front: a run that takes no screenshot never touches them.
    pixels = w > 0 && h > 0 ? std::calloc(size_t(w) * h, 4) : nullptr;
    if (pixels) surface = SDL_CreateRGBSurfaceWithFormatFrom(pixels, w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32);
    if (surface) renderer = SDL_CreateSoftwareRenderer(surface);
    if (!renderer) {
      LogError(std::string("offscreen renderer failed: ") + SDL_GetError());
      return;
    }
    device = std::make_unique<SdlRenderDevice>(renderer, resources, canvas);
  }
};

OffscreenRenderer::OffscreenRenderer(const Resources& resources, int w, int h)
    : impl_(std::make_unique<Impl>(resources)) {
  EnsureSdlLibraries(false);
  impl_->Create(w, h);
}

OffscreenRenderer::~OffscreenRenderer() = default;

bool OffscreenRenderer::ok() const { return impl_->device != nullptr; }
Canvas& OffscreenRenderer::canvas() { return impl_->canvas; }
RenderDevice& OffscreenRenderer::device() { return *impl_->device; }

void OffscreenRenderer::Resize(int w, int h) { impl_->Create(w, h); }

void OffscreenRenderer::Render(Node* root, Color clear) {
  if (!impl_->device) return;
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
  if (impl_->device) impl_->device->textCache().SetBudget(bytes);
}

void OffscreenRenderer::SetPictureBudget(size_t bytes) {
  if (impl_->device) impl_->device->SetPictureBudget(bytes);
}

RenderMemory OffscreenRenderer::memory() const {
  return impl_->device ? impl_->device->memory() : RenderMemory{};
}

bool OffscreenRenderer::SavePng(const std::filesystem::path& file) {
  if (!impl_->surface) return false;
  std::string error;
  if (!SaveScreenPng(impl_->surface, file, error)) {
    LogError("could not write " + file.string() + ": " + error);
    return false;
  }
  return true;
}

}  // namespace qe
