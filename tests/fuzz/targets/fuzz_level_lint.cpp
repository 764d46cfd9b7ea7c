// The level linter on any file text: findings, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "quibbly_tools/level_lint.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  quibbly::tools::LevelLinter linter([](const std::string& name) { return name.size() % 2 == 0; });
  std::string_view text(reinterpret_cast<const char*>(data), size);
  linter.CheckText("Level1.json", text);
  linter.CheckText("Level2.json", text);  // the same question again
  linter.Finish(1, 2);
  return 0;
}
