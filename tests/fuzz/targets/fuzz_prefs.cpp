// The prefs reader (--prefs FILE): any JSON text either sets every entry or none,
// with a reason, never a crash or a throw.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/Log.h"
#include "engine/SettingsStore.h"

namespace {

std::filesystem::path folder;
std::unique_ptr<qe::SettingsStore> store;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qe::SetLogThreshold(qe::LogLevel::Error);
  folder = std::filesystem::temp_directory_path() / ("quibbly-fuzz-prefs-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  store = std::make_unique<qe::SettingsStore>(folder / "settings.db");
  std::atexit([] {
    store.reset();
    std::filesystem::remove_all(folder);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::filesystem::path file = folder / "prefs.json";
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));
  store->DeleteAll();
  std::string error;
  if (store->LoadJsonFile(file, &error)) {
    store->ToJson().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  } else if (!store->Entries().empty() || error.rfind(file.string() + ": ", 0) != 0) {
    std::abort();  // a refused file sets nothing and is named in the reason
  }
  return 0;
}
