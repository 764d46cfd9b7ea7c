// The level compiler's stage parser on any text: diagnostics, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "quibbly_tools/catalogue.h"
#include "quibbly_tools/level_source.h"

namespace {

// A few catalogue entries, enough for names and characters to resolve.
const quibbly::tools::Catalogue& SmallCatalogue() {
  // Parsed on the first call and reused for every later input. The entries span one, two and three
  // code points (fire, red_heart, keycap_4), and one name begins another (dog, dog_face).
  static const quibbly::tools::Catalogue catalogue = quibbly::tools::Catalogue::Parse(R"({
    "fire": {"codepoints": ["1F525"], "chars": "🔥", "group": "", "subgroup": "", "readable": "fire"},
    "dog_face": {"codepoints": ["1F436"], "chars": "🐶", "group": "", "subgroup": "", "readable": "dog face"},
    "dog": {"codepoints": ["1F415"], "chars": "🐕", "group": "", "subgroup": "", "readable": "dog"},
    "star": {"codepoints": ["2B50"], "chars": "⭐", "group": "", "subgroup": "", "readable": "star"},
    "red_heart": {"codepoints": ["2764", "FE0F"], "chars": "❤️", "group": "", "subgroup": "", "readable": "red heart"},
    "keycap_4": {"codepoints": ["34", "FE0F", "20E3"], "chars": "4️⃣", "group": "", "subgroup": "", "readable": "keycap 4"}
  })");
  return catalogue;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The view borrows the fuzzer's buffer, which has no terminating zero and may hold zero bytes,
  // so its length alone marks the end.
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<quibbly::tools::Diagnostic> diags;
  quibbly::tools::ParseOptions options;
  options.partial = true;
  auto levels = quibbly::tools::ParseStage(text, "stage01.txt", SmallCatalogue(), diags, options);
  // The diagnostics are formatted only to run that code on them too; neither their text nor the
  // parsed levels are checked.
  for (const auto& d : diags) (void)d.Format();
  return 0;
}
