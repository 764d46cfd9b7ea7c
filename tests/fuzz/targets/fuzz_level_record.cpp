// The game's level record loader on any file text: a record that keeps the play
// rules, or a reason, never a crash or a throw.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/Log.h"
#include "progress/LevelData.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qe::SetLogThreshold(qe::LogLevel::Error);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  LevelData level;
  std::string error;
  if (LevelData::Parse(text, "Levels/Level1", level, error)) {
    if (!level.CheckPlayable().empty()) std::abort();  // accepted, so it must be playable
  } else if (error.rfind("Levels/Level1: ", 0) != 0) {
    std::abort();  // every reason names the file
  }
  return 0;
}
