/*
 * Writes exceptions that reach the scene's handler to JSON files in a reports folder under the
 * data directory. Install sets the handler, which logs the error first and then calls
 * HandleException to build and save the report.
 */
#include "puzzle/CrashReporter.h"

#include <chrono>
#include <ctime>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/Scene.h"
#include "engine/SettingsStore.h"
#include "progress/Global.h"

std::filesystem::path CrashReporter::ReportsDir() { return qe::Platform::Get().dataDir / "reports"; }

void CrashReporter::Install(qe::Scene* scene) {
  if (!scene) return;
  scene->SetExceptionHandler([](const std::string& what, const std::string& where) {
    qe::LogError("unhandled exception in " + where + ": " + what);
    HandleException(what, "in " + where, "Exception");
  });
}

void CrashReporter::HandleException(const std::string& message, const std::string& stackTrace,
                                    const std::string& type) {
  if (type != "Exception") return;
  if (qe::Platform::Get().dataDir.empty()) return;
  // With an error code the call does not throw on a file system error, which matters inside an
  // exception handler; a missing folder shows up below as a failed write.
  std::error_code ec;
  std::filesystem::create_directories(ReportsDir(), ec);
  auto now = std::chrono::system_clock::now();
  std::time_t t = std::chrono::system_clock::to_time_t(now);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&t));
  // Keeps the names of two reports from the same second apart within one run.
  static int sequence = 0;
  auto file = ReportsDir() / ("crash-" + std::string(stamp) + "-" + std::to_string(++sequence) + ".json");
  // The report tells only whether a key of 24 characters is stored, not the key.
  bool keyed = Global::Store() && Global::Store()->GetString(kKeySetting, "").size() == 24;
  nlohmann::json report = {{"message", message},
                           {"stackTrace", stackTrace},
                           {"appVersion", qe::Platform::Get().appVersion},
                           {"time", stamp},
                           {"reporterKeySet", keyed}};
  std::ofstream out(file);
  // Exception text may hold invalid UTF-8, on which dump would throw by default; here the bad
  // bytes are replaced.
  out << report.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
  if (!out) qe::LogWarning("crash report could not be written to " + file.string());
}
