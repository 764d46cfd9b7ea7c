/*
 * Writes messages to stderr and passes them to registered listeners. The listeners, their ids and
 * the threshold share one mutex, so logging and registering may happen on several threads.
 */
#include "engine/Log.h"

#include <cstdio>
#include <map>
#include <mutex>

namespace qe {
namespace {

struct LogState {
  std::mutex mutex;
  std::map<int, LogListener> listeners;
  int nextId = 1;
  LogLevel threshold = LogLevel::Info;
};

LogState& State() {
  static LogState state;
  return state;
}

const char* Tag(LogLevel level) {
  switch (level) {
    case LogLevel::Debug: return "debug";
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "?";
}

}  // namespace

void Log(LogLevel level, std::string_view message) {
  // Listeners are called on a copy after the lock is released, because one that logs or
  // unregisters itself would lock the mutex again and hang. One removed meanwhile may still get
  // this message.
  std::map<int, LogListener> listeners;
  {
    std::lock_guard lock(State().mutex);
    // The threshold limits stderr only; listeners get every level.
    if (level >= State().threshold)
      std::fprintf(stderr, "[%s] %.*s\n", Tag(level), int(message.size()), message.data());
    listeners = State().listeners;
  }
  for (auto& [id, listener] : listeners) listener(level, message);
}

int AddLogListener(LogListener listener) {
  std::lock_guard lock(State().mutex);
  // Ids count up and are not given out again after a removal.
  int id = State().nextId++;
  State().listeners[id] = std::move(listener);
  return id;
}

void RemoveLogListener(int id) {
  std::lock_guard lock(State().mutex);
  State().listeners.erase(id);
}

void SetLogThreshold(LogLevel level) {
  std::lock_guard lock(State().mutex);
  State().threshold = level;
}

}  // namespace qe
