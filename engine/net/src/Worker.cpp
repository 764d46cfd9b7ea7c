#include "Worker.h"

#include <cstdio>
#include <exception>

#include "engine/net/Net.h"

namespace qe::net {

Worker& Worker::Get() {
  static Worker worker;
  return worker;
}

boost::asio::io_context& Worker::Context() {
  std::lock_guard lock(mutex_);
  if (!context_) {
    context_ = std::make_unique<boost::asio::io_context>(1);
    guard_.emplace(context_->get_executor());
    thread_ = std::thread([ctx = context_.get()] {
      for (;;) {
        try {
          ctx->run();
          return;
        } catch (const std::exception& e) {
          // A handler threw: keep serving the others (the log is not ours to
          // call from this thread, so standard error it is).
          std::fprintf(stderr, "[error] network worker: %s\n", e.what());
        }
      }
    });
  }
  return *context_;
}

void Worker::Stop() {
  std::unique_ptr<boost::asio::io_context> context;
  {
    std::lock_guard lock(mutex_);
    if (!context_) return;
    guard_.reset();
    context_->stop();
    if (thread_.joinable()) thread_.join();
    context = std::move(context_);
  }
  // Destroying the loop destroys the handlers it still holds (and the sockets
  // and coroutine frames they own) without running them.
  context.reset();
}

bool Worker::Running() {
  std::lock_guard lock(mutex_);
  return context_ != nullptr;
}

Worker::~Worker() { Stop(); }

void Shutdown() { Worker::Get().Stop(); }
bool WorkerRunning() { return Worker::Get().Running(); }

}  // namespace qe::net
