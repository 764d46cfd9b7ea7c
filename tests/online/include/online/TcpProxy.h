#pragma once
// A TCP proxy on 127.0.0.1:0 in front of one loopback port, for partitions in
// tests without root or packet filters. Each accepted connection is forwarded
// to the upstream port; one connection at a time can be paused (nothing is read
// either way, so both peers' sends back up), blackholed (everything is read and
// dropped) or reset (both sides get a TCP reset). One thread, poll(2).
#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace qtest {

class TcpProxy {
 public:
  enum class Mode { Forward, Pause, Blackhole };

  explicit TcpProxy(uint16_t upstreamPort);
  ~TcpProxy();
  TcpProxy(const TcpProxy&) = delete;
  TcpProxy& operator=(const TcpProxy&) = delete;

  uint16_t port() const { return port_; }
  // Connections in the order they were accepted (0 is the first).
  size_t connections() const;
  void set(size_t connection, Mode mode);
  // Both sides of the connection get a reset at once.
  void reset(size_t connection);

 private:
  struct Pair {
    int client = -1, server = -1;
    Mode mode = Mode::Forward;
    bool closed = false;
  };
  void run();
  void accept();
  void close(Pair& p, bool reset);
  bool pump(int from, int to, bool drop);

  uint16_t upstream_;
  uint16_t port_ = 0;
  int listener_ = -1;
  int wake_[2] = {-1, -1};
  mutable std::mutex mutex_;
  std::vector<Pair> pairs_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace qtest
