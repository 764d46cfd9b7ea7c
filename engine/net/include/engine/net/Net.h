#pragma once
// The network worker: one thread with one event loop, started by the first
// request or socket and stopped by Shutdown(). Callers never see its thread:
// every answer and event is handed to a Poster, which runs it where the caller
// lives (the game posts to its scene, so callbacks run on the main thread).
#include <functional>

namespace qe::net {

using Task = std::function<void()>;
// Delivers a task to the caller's thread. Must be safe to call from any thread.
using Poster = std::function<void(Task)>;

// Stops the worker and joins its thread; what is in flight is dropped without
// callbacks. The next request starts a new worker. Called at quit.
void Shutdown();
// True while the worker thread runs.
bool WorkerRunning();

}  // namespace qe::net
