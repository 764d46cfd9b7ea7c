#pragma once
// The listeners and I/O threads. --threads N gives N io_contexts, each on its
// own thread with its own SO_REUSEPORT acceptor on the one port, so the kernel
// spreads connections over the threads and a connection stays on one of them.
#include <utility>  // before Asio: GCC 12 + Boost 1.74
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace qs {

class ServerContext;
class HttpConnection;

class HttpServer {
 public:
  explicit HttpServer(ServerContext& ctx);
  ~HttpServer();

  // Binds (throws on failure) and returns the port, which is chosen by the
  // system when the option asks for 0.
  uint16_t listen();
  void run();  // starts the I/O threads
  // Stops accepting, closes idle connections and lets answers in progress
  // finish (connections close after them), for at most `grace`; then stops.
  void drain(std::chrono::milliseconds grace);
  void join();

  bool draining() const { return draining_; }
  bool stopped() const { return stopped_; }
  // The I/O contexts, for modules that run their own timers on them (rooms).
  std::vector<boost::asio::io_context*> contexts();

 private:
  struct Worker {
    boost::asio::io_context io{1};
    std::unique_ptr<boost::asio::ip::tcp::acceptor> acceptor;
    std::vector<std::weak_ptr<HttpConnection>> connections;  // touched on this worker's thread only
    std::thread thread;
  };
  void accept(Worker& w);

  ServerContext& ctx_;
  std::vector<std::unique_ptr<Worker>> workers_;
  std::atomic<bool> draining_{false};
  std::atomic<bool> stopped_{false};
};

}  // namespace qs
