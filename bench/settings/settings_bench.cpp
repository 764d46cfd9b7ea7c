// Main-thread cost of SettingsStore::Save() on a real file: a store of ~120 keys
// shaped like the game's progress, where each Save() commits a handful of changes
// (a tile placed: the saved answer; a level solved: coins and counters).
// The second run changes 90 keys per Save(), a first launch or a restored backup.
// Reports the mean as the benchmark time and p50/p99/max as counters, in ms.
// OpenCost: the open at start, with the good copy it keeps.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/SettingsStore.h"

namespace {

namespace fs = std::filesystem;

// A fresh folder under $TMPDIR (point TMPDIR at the disk to measure).
struct TempDir {
  fs::path path = fs::temp_directory_path() / ("quibbly-bench-settings-" + std::to_string(getpid()));
  TempDir() {
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~TempDir() { fs::remove_all(path); }
};

void FillLikeProgress(qe::SettingsStore& store) {
  store.SetInt("Coins", 20);
  store.SetInt("Level", 1);
  store.SetInt("stageNumber", 0);
  store.SetInt("sounds", 1);
  store.SetInt("launch", 1);
  store.SetInt("ansStage", 0);
  store.SetString("dateTime", "-8585259965036462092");
  for (int i = 2; i <= 14; ++i) store.SetInt("LevelS" + std::to_string(i), 1);
  for (int i = 0; i < 14; ++i) {
    store.SetInt("StageStar" + std::to_string(i), 0);
    store.SetInt("StageCount" + std::to_string(i), 0);
    store.SetInt("stage" + std::to_string(i), i == 0);
  }
  for (int k = 0; k < 8; ++k) {
    store.SetString("ans" + std::to_string(k), "");
    store.SetInt("ansH" + std::to_string(k), 0);
  }
  // Multiplayer statistics, wheel, share timers and the like.
  for (int i = 0; int(store.Entries().size()) < 120; ++i)
    store.SetFloat("stat" + std::to_string(i), 0.5f * float(i));
  store.Save();
}

// Changes `changes` keys, then times Save() alone.
void SaveCost(benchmark::State& state) {
  TempDir dir;
  qe::SettingsStore store(dir.path / qe::SettingsStore::kFileName);
  FillLikeProgress(store);
  const int changes = int(state.range(0));
  std::vector<std::string> others;
  for (const auto& [key, value] : store.Entries())
    if (key.starts_with("stat")) others.push_back(key);
  std::vector<double> ms;
  ms.reserve(size_t(state.max_iterations));
  int n = 0;
  for (auto _ : state) {
    ++n;
    store.SetInt("Coins", 20 + n);
    if (changes > 1) store.SetString("ans" + std::to_string(n % 8), n % 2 ? "ship" : "");
    if (changes > 2) store.SetInt("ansH" + std::to_string(n % 8), n % 2);
    for (int i = 3; i < changes; ++i) store.SetFloat(others[size_t(i) % others.size()], float(n + i));
    auto start = std::chrono::steady_clock::now();
    bool saved = store.Save();
    auto stop = std::chrono::steady_clock::now();
    if (!saved) state.SkipWithError("Save() failed");
    double seconds = std::chrono::duration<double>(stop - start).count();
    state.SetIterationTime(seconds);
    ms.push_back(seconds * 1e3);
  }
  std::sort(ms.begin(), ms.end());
  auto at = [&](double q) { return ms[std::min(ms.size() - 1, size_t(q * double(ms.size())))]; };
  state.counters["p50_ms"] = at(0.50);
  state.counters["p99_ms"] = at(0.99);
  state.counters["p999_ms"] = at(0.999);
  state.counters["max_ms"] = ms.back();
  state.counters["keys"] = double(store.Entries().size());
}

// The cost of opening the store at start, which now also keeps the newest good
// copy (a VACUUM INTO beside it and two renames); Arg 1 with copies, 0 a store
// that opens empty and so keeps none (the cost of the open alone).
void OpenCost(benchmark::State& state) {
  TempDir dir;
  const fs::path file = dir.path / qe::SettingsStore::kFileName;
  if (state.range(0) == 1) {
    qe::SettingsStore store(file);
    FillLikeProgress(store);
  }
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    { qe::SettingsStore store(file); benchmark::DoNotOptimize(store.Entries().size()); }
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (state.range(0) == 0) fs::remove_all(dir.path), fs::create_directories(dir.path);
  }
}

}  // namespace

BENCHMARK(OpenCost)->Arg(0)->Arg(1)->Iterations(200)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(SaveCost)->Arg(4)->Arg(90)->Iterations(2000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
