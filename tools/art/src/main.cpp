// quibbly-art OUTPUT_DIR --emoji-font FILE --label-font FILE [--only PATH] [--jobs N]
// Renders every picture of ArtCatalogue under OUTPUT_DIR (Stages/, Backgrounds/, UI/).
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ArtCatalogue.h"
#include "PngFile.h"

namespace {

// The two fonts and the output folder are required; an empty `only` selects every picture.
struct Options {
  std::string outDir, emojiFont, labelFont, only;
  // hardware_concurrency may return 0 when the count is unknown, hence the floor of 1.
  unsigned jobs = std::max(1u, std::thread::hardware_concurrency());
};

// Fails on an unknown option, a second folder or a missing required setting. A job count that is
// not a number reads as 0 and is raised to 1.
bool Parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // An option in last place has no value, so it matches none of the branches and ends in `return
    // false`.
    const bool hasValue = i + 1 < argc;
    if (a == "--emoji-font" && hasValue) o.emojiFont = argv[++i];
    else if (a == "--label-font" && hasValue) o.labelFont = argv[++i];
    else if (a == "--only" && hasValue) o.only = argv[++i];
    else if (a == "--jobs" && hasValue) o.jobs = std::max(1, std::atoi(argv[++i]));
    else if (!a.empty() && a[0] != '-' && o.outDir.empty()) o.outDir = a;
    else return false;
  }
  return !o.outDir.empty() && !o.emojiFont.empty() && !o.labelFont.empty();
}

bool RenderOne(const ArtCatalogue::Item& item, GlyphSource& glyphs, const std::string& outDir,
               std::string& error) {
  const std::filesystem::path path = std::filesystem::path(outDir) / item.path;
  std::error_code ec;
  // A folder that already exists is no error, so pictures can share one.
  std::filesystem::create_directories(path.parent_path(), ec);
  if (ec) {
    error = "cannot create " + path.parent_path().string() + ": " + ec.message();
    return false;
  }
  return PngFile::Save(item.render(glyphs), path.string(), error);
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!Parse(argc, argv, options)) {
    std::fprintf(stderr,
                 "usage: quibbly-art OUTPUT_DIR --emoji-font FILE --label-font FILE "
                 "[--only PATH] [--jobs N]\n");
    return 2;
  }
  GlyphSource glyphs;
  std::string error;
  if (!glyphs.Open(options.emojiFont, options.labelFont, error)) {
    std::fprintf(stderr, "quibbly-art: %s\n", error.c_str());
    return 1;
  }
  // These point into the list from All(), which must outlive the workers.
  std::vector<const ArtCatalogue::Item*> items;
  for (const auto& item : ArtCatalogue::All())
    if (options.only.empty() || item.path == options.only) items.push_back(&item);
  if (items.empty()) {
    std::fprintf(stderr, "quibbly-art: no picture named '%s'\n", options.only.c_str());
    return 1;
  }
  std::atomic<std::size_t> next{0};
  std::atomic<int> failures{0};
  std::mutex logLock;
  // Every worker draws with the same GlyphSource, so its calls must allow use from several threads
  // at once.
  auto worker = [&] {
    // The atomic step gives each index to one worker only. With 3 pictures and 2 workers, the
    // indexes 3 and 4 end the loops.
    for (std::size_t i; (i = next++) < items.size();) {
      std::string err;
      if (!RenderOne(*items[i], glyphs, options.outDir, err)) {
        // The lock keeps messages whole. A failed picture is counted and the worker goes on with
        // the next.
        std::lock_guard lock(logLock);
        std::fprintf(stderr, "quibbly-art: %s\n", err.c_str());
        ++failures;
      }
    }
  };
  std::vector<std::thread> threads;
  // No more threads than pictures: `--only` with one match starts one.
  for (unsigned t = 0; t < std::min<std::size_t>(options.jobs, items.size()); ++t)
    threads.emplace_back(worker);
  // The workers use locals of main by reference, so all must finish before it returns.
  for (auto& t : threads) t.join();
  return failures ? 1 : 0;
}
