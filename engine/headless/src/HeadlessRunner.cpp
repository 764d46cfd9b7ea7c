#include "engine/headless/HeadlessRunner.h"

#include <cmath>

#include "engine/Input.h"
#include "engine/Platform.h"
#include "engine/Scene.h"
#include "engine/sdl/OffscreenRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UIRenderer.h"

namespace qe {

HeadlessRunner::HeadlessRunner(Scene& scene, const Resources& resources, int w, int h)
    : scene_(scene), renderer_(std::make_unique<OffscreenRenderer>(resources, w, h)) {
  if (renderer_->ok()) UIRenderer::SetDevice(&renderer_->device());
  renderer_->canvas().Fit(scene.root(), w, h);
  Platform& p = Platform::Get();
  p.quit = [this] { quit_ = true; };
  p.captureScreen = [this](const std::filesystem::path& f) { return Screenshot(f); };
  p.openUrl = [](const std::string&) { return true; };  // logged by Platform
}

HeadlessRunner::~HeadlessRunner() {
  if (renderer_->ok() && UIRenderer::Device() == &renderer_->device()) UIRenderer::SetDevice(nullptr);
  Platform& p = Platform::Get();
  p.quit = nullptr;
  p.captureScreen = nullptr;
}

Canvas& HeadlessRunner::canvas() { return renderer_->canvas(); }

void HeadlessRunner::Frame() {
  scene_.Step(kStep);
  Input::Get().EndFrame();
}

void HeadlessRunner::Frames(int n) {
  for (int i = 0; i < n && !quit_; ++i) Frame();
}

void HeadlessRunner::Wait(double seconds) {
  Frames(int(std::lround(seconds / kStep)));
}

bool HeadlessRunner::Screenshot(const std::filesystem::path& png) {
  if (!renderer_->ok()) return false;
  renderer_->Render(scene_.root(), clear_);
  return renderer_->SavePng(png);
}

}  // namespace qe
