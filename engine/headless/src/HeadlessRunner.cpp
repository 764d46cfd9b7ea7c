#include "engine/headless/HeadlessRunner.h"

#include <cmath>
#include <thread>

#include "engine/Input.h"
#include "engine/Platform.h"
#include "engine/Scene.h"
#include "engine/sdl/OffscreenRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UIRenderer.h"

namespace qe {

HeadlessRunner::HeadlessRunner(Scene& scene, const Resources& resources, int w, int h)
    : scene_(scene), renderer_(std::make_unique<OffscreenRenderer>(resources, w, h)) {
  // The device opens SDL only when a text is measured or a frame drawn.
  UIRenderer::SetDevice(&renderer_->device());
  renderer_->canvas().Fit(scene.root(), w, h);
  Platform& p = Platform::Get();
  p.quit = [this] { quit_ = true; };
  p.captureScreen = [this](const std::filesystem::path& f) { return Screenshot(f); };
  p.openUrl = [](const std::string&) { return true; };  // logged by Platform
}

HeadlessRunner::~HeadlessRunner() {
  if (UIRenderer::Device() == &renderer_->device()) UIRenderer::SetDevice(nullptr);
  Platform& p = Platform::Get();
  p.quit = nullptr;
  p.captureScreen = nullptr;
}

Canvas& HeadlessRunner::canvas() { return renderer_->canvas(); }

void HeadlessRunner::Frame() {
  if (realtime_ > 0) return PacedFrame(realtime_);
  scene_.Step(kStep);
  Input::Get().EndFrame();
  if (afterFrame_) afterFrame_();
}

void HeadlessRunner::PacedFrame(double speed) {
  using Clock = std::chrono::steady_clock;
  auto now = Clock::now();
  // A new speed, or a run that fell far behind (a slow frame, a pause between
  // script lines), starts pacing afresh instead of rushing to catch up.
  auto due = paceOrigin_ + std::chrono::duration_cast<Clock::duration>(
                               std::chrono::duration<double>(pacedFrames_ * kStep / speed));
  if (speed != paceSpeed_ || now - due > std::chrono::milliseconds(250)) {
    paceOrigin_ = now;
    paceSpeed_ = speed;
    pacedFrames_ = 0;
    due = now;
  }
  if (due > now) std::this_thread::sleep_until(due);
  ++pacedFrames_;
  scene_.Step(kStep);
  Input::Get().EndFrame();
  if (afterFrame_) afterFrame_();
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
