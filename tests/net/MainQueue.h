#pragma once
// The tests' "main thread": a poster that queues tasks, and a pump that runs
// them on the test's thread until a condition holds or time runs out. Tasks
// posted after the queue is gone are dropped, as the scene's poster does.
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/net/Net.h"

class MainQueue {
 public:
  qe::net::Poster poster() {
    std::weak_ptr<Inner> weak = inner_;
    return [weak](qe::net::Task t) {
      if (auto in = weak.lock()) {
        std::lock_guard lock(in->mutex);
        in->tasks.push_back(std::move(t));
      }
    };
  }
  // Runs queued tasks until pred() is true; false after `seconds`.
  bool RunUntil(const std::function<bool()>& pred, double seconds = 5) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(long(seconds * 1000));
    while (!pred()) {
      if (std::chrono::steady_clock::now() > end) return false;
      RunQueued();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  void RunFor(double seconds) {
    RunUntil([] { return false; }, seconds);
  }
  void RunQueued() {
    std::deque<qe::net::Task> now;
    {
      std::lock_guard lock(inner_->mutex);
      now.swap(inner_->tasks);
    }
    for (auto& t : now) {
      ranOn = std::this_thread::get_id();
      t();
    }
  }
  std::thread::id ranOn;

 private:
  struct Inner {
    std::mutex mutex;
    std::deque<qe::net::Task> tasks;
  };
  std::shared_ptr<Inner> inner_ = std::make_shared<Inner>();
};
