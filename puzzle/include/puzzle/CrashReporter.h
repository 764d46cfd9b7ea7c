#pragma once
// Crash reports of unhandled exceptions: each one goes to a file in the data
// folder's "reports" directory (message, where it happened, app version, time),
// tagged with the crash-reporter key from the settings (the key itself is never
// written out). The uploader arrives with the analytics issue.
#include <filesystem>
#include <string>

namespace qe {
class Scene;
}

class CrashReporter {
 public:
  // Sends the scene's unhandled exceptions to HandleException.
  static void Install(qe::Scene* scene);
  // Only exception entries are reported; other log entries are ignored.
  static void HandleException(const std::string& message, const std::string& stackTrace,
                              const std::string& type);
  static std::filesystem::path ReportsDir();
  // Setting holding the crash reporter's key (24 Base64 characters).
  static constexpr const char* kKeySetting = "crashReporterKey";
};
