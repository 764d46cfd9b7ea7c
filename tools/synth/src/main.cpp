// quibbly-synth OUTPUT_DIR [--only NAME] [--jobs N] [--wav]
// Writes every clip of the game as OUTPUT_DIR/NAME.ogg (Ogg Vorbis, 44.1 kHz), or
// with --wav as OUTPUT_DIR/NAME.wav (16-bit PCM).
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ClipCatalogue.h"
#include "OggWriter.h"
#include "WavWriter.h"

namespace {

struct Options {
  std::string outDir;
  std::string only;
  // hardware_concurrency may return 0 when the count is unknown, hence the floor of one.
  unsigned jobs = std::max(1u, std::thread::hardware_concurrency());
  bool wav = false;
};

// Vorbis quality: the effects' short attacks want more bits than the music's
// pads; both are far under the size of the PCM (a tenth or less).
constexpr float kMusicQuality = 0.3f;
constexpr float kEffectQuality = 0.4f;

// Returns false on an unknown flag, a second directory or no directory. A trailing --only or
// --jobs without its value fails the i + 1 test and ends in the final else. Non-numeric job counts
// become 1, because atoi yields 0.
bool Parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--only" && i + 1 < argc) o.only = argv[++i];
    else if (a == "--jobs" && i + 1 < argc) o.jobs = std::max(1, std::atoi(argv[++i]));
    else if (a == "--wav") o.wav = true;
    else if (!a.empty() && a[0] != '-' && o.outDir.empty()) o.outDir = a;
    else return false;
  }
  return !o.outDir.empty();
}

// The result points at the catalogue's own clips, so these must outlive the workers.
std::vector<const ClipCatalogue::Clip*> Selected(const Options& o) {
  std::vector<const ClipCatalogue::Clip*> out;
  for (const auto& clip : ClipCatalogue::All())
    if (o.only.empty() || clip.name == o.only) out.push_back(&clip);
  // Longest work first, so that the threads finish together.
  std::stable_sort(out.begin(), out.end(), [](auto* a, auto* b) {
    // Compares only the kind; the stable sort keeps catalogue order within music and within the
    // rest.
    return a->kind == ClipCatalogue::Kind::Music && b->kind != ClipCatalogue::Kind::Music;
  });
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!Parse(argc, argv, options)) {
    std::fprintf(stderr, "usage: quibbly-synth OUTPUT_DIR [--only NAME] [--jobs N] [--wav]\n");
    return 2;
  }
  std::error_code ec;
  // An existing directory is not an error here.
  std::filesystem::create_directories(options.outDir, ec);
  if (ec) {
    std::fprintf(stderr, "quibbly-synth: cannot create %s: %s\n", options.outDir.c_str(),
                 ec.message().c_str());
    return 1;
  }
  const auto clips = Selected(options);
  if (clips.empty()) {
    std::fprintf(stderr, "quibbly-synth: no clip named '%s'\n", options.only.c_str());
    return 1;
  }
  // Shared work queue: each fetch-and-increment hands an index to exactly one worker. Every worker
  // takes one index past the end before stopping, so 4 clips on 2 threads leave it at 6.
  std::atomic<std::size_t> next{0};
  std::atomic<int> failures{0};
  std::mutex logLock;
  auto worker = [&] {
    for (std::size_t i; (i = next++) < clips.size();) {
      const auto& clip = *clips[i];
      const AudioBuffer buffer = ClipCatalogue::Render(clip);
      std::string error;
      const std::string path = options.outDir + "/" + clip.name + (options.wav ? ".wav" : ".ogg");
      const int channels = ClipCatalogue::Channels(clip);
      const float quality = clip.kind == ClipCatalogue::Kind::Music ? kMusicQuality : kEffectQuality;
      const bool written = options.wav ? WavWriter::Write(path, buffer, channels, error)
                                       : OggWriter::Write(path, buffer, channels, quality, error);
      if (!written) {
        // Keeps other workers from logging at the same time. A failed clip is only counted, and
        // the loop moves on to the next.
        std::lock_guard lock(logLock);
        std::fprintf(stderr, "quibbly-synth: %s\n", error.c_str());
        ++failures;
      }
    }
  };
  std::vector<std::thread> threads;
  // No more threads than clips: --jobs 8 with a single selected clip starts one.
  for (unsigned t = 0; t < std::min<std::size_t>(options.jobs, clips.size()); ++t)
    threads.emplace_back(worker);
  // The workers capture main's locals by reference, so all must finish before it returns or reads
  // the final failure count.
  for (auto& t : threads) t.join();
  return failures ? 1 : 0;
}
