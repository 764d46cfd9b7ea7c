#pragma once
// The one network thread and its event loop (private to engine_net).
#include <utility>  // before Asio: GCC 12 with Boost 1.74 needs it for coroutines

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace qe::net {

class Worker {
 public:
  static Worker& Get();
  // The running loop; starts the thread on first use.
  boost::asio::io_context& Context();
  // Stops the loop, joins the thread and drops pending work.
  void Stop();
  bool Running();
  ~Worker();

 private:
  std::mutex mutex_;
  std::unique_ptr<boost::asio::io_context> context_;
  std::optional<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> guard_;
  std::thread thread_;
};

}  // namespace qe::net
