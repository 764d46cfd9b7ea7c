// Engine cost of one headless frame on BenchScene (500 nodes, 50 looping tweens,
// per-frame components and sequences), three ways:
// - Step: Scene::Step(1/60) alone (updates, layout groups' Update, sequences, tweens);
// - StepLayout: Step, then UIRenderer::Draw on a device that draws nothing, which
//   arranges every layout group again and walks every graphic's Draw;
// - StepDraw: Step, then OffscreenRenderer::Render, which draws the pixels of a
//   720x1280 frame in software (the headless screenshot path).
// The time column is the mean per frame; p50_ms, p99_ms and max_ms are over the
// timed frames. The goal to compare against is under 1 ms per frame.
#include <benchmark/benchmark.h>

#include <chrono>

#include "BenchScene.h"
#include "FrameTimes.h"
#include "NullDevice.h"
#include "engine/Input.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/sdl/OffscreenRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UIRenderer.h"

namespace {

constexpr double kStep = 1.0 / 60;
constexpr int kWarmupFrames = 120;  // past every Awake/Start and the first tween loops

void StepFrame(qe::Scene& scene) {
  scene.Step(kStep);
  qe::Input::Get().EndFrame();
}

// Times `frame` once per iteration after a warm-up, and reports the percentiles.
template <class Frame>
void RunFrames(benchmark::State& state, qe::Scene& scene, Frame frame) {
  for (int i = 0; i < kWarmupFrames; ++i) frame();
  FrameTimes times(size_t(state.max_iterations));
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    frame();
    times.Add(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  times.Report(state);
  state.counters["nodes"] = BenchScene::kNodes;
  state.counters["tweens"] = scene.tweens().activeCount();
  state.counters["sequences"] = scene.runningSequenceCount();
}

void Step(benchmark::State& state) {
  NullDevice device;
  qe::UIRenderer::SetDevice(&device);
  qe::Scene scene;
  qe::Canvas canvas;
  canvas.Fit(scene.root(), 720, 1280);
  BenchScene content(scene);
  RunFrames(state, scene, [&] { StepFrame(scene); });
  qe::UIRenderer::SetDevice(nullptr);
}

void StepLayout(benchmark::State& state) {
  NullDevice device;
  qe::UIRenderer::SetDevice(&device);
  qe::Scene scene;
  qe::Canvas canvas;
  canvas.Fit(scene.root(), 720, 1280);
  BenchScene content(scene);
  RunFrames(state, scene, [&] {
    StepFrame(scene);
    qe::UIRenderer::Draw(scene.root(), device);
  });
  qe::UIRenderer::SetDevice(nullptr);
}

void StepDraw(benchmark::State& state) {
  qe::Resources resources(qe::Resources::DefaultRoot());
  qe::OffscreenRenderer renderer(resources, 720, 1280);
  if (!renderer.ok()) {
    state.SkipWithError("offscreen renderer unavailable");
    return;
  }
  qe::UIRenderer::SetDevice(&renderer.device());
  qe::Scene scene;
  renderer.canvas().Fit(scene.root(), 720, 1280);
  BenchScene content(scene);
  const qe::Color clear = qe::Color::Hex(0x1B1F3B);
  RunFrames(state, scene, [&] {
    StepFrame(scene);
    renderer.Render(scene.root(), clear);
  });
  qe::UIRenderer::SetDevice(nullptr);
}

}  // namespace

BENCHMARK(Step)->Iterations(5000)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(StepLayout)->Iterations(5000)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(StepDraw)->Iterations(600)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_MAIN();
