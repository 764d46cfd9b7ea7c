#pragma once
// The debug log: one line per message on standard error, with a level tag.
// Listeners (the crash reporter, tests) can watch every line.
#include <functional>
#include <string>
#include <string_view>

namespace qe {

enum class LogLevel { Debug, Info, Warning, Error };

using LogListener = std::function<void(LogLevel, std::string_view)>;

void Log(LogLevel level, std::string_view message);
inline void LogInfo(std::string_view m) { Log(LogLevel::Info, m); }
inline void LogWarning(std::string_view m) { Log(LogLevel::Warning, m); }
inline void LogError(std::string_view m) { Log(LogLevel::Error, m); }

// Returns an id for RemoveLogListener. Listeners run on the thread that logs.
int AddLogListener(LogListener listener);
void RemoveLogListener(int id);
// Lines below this level are not printed (listeners still see them). Default Info.
void SetLogThreshold(LogLevel level);

}  // namespace qe
