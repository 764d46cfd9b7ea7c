#pragma once
// Counters and histograms in Prometheus text form for GET /metrics: requests
// and latency per route, database pool waits, open connections. Modules add
// their own gauges (room counts, tick-to-send) through addGauge/histograms.
#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace qs {

class Histogram {
 public:
  static constexpr std::array<double, 14> kBounds = {0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025, 0.05,
                                                     0.1,    0.25,  0.5,    1,     2.5,  5,     10};
  void observe(double seconds);
  // Lines "name_bucket{labels,le=…} n", "_sum", "_count".
  void render(std::string& out, const std::string& name, const std::string& labels) const;

 private:
  std::array<uint64_t, kBounds.size() + 1> counts_{};
  double sum_ = 0;
  uint64_t count_ = 0;
};

class Metrics {
 public:
  void observeRequest(const std::string& route, int status, double seconds);
  void observeDbWait(double seconds);
  void connectionOpened() { ++connections_; }
  void connectionClosed() { --connections_; }
  int64_t openConnections() const { return connections_; }
  void addGauge(std::string name, std::string help, std::function<double()> read);
  // A histogram other modules fill (e.g. tick-to-send), created on first use.
  void observe(const std::string& histogramName, double seconds);

  std::string render() const;

 private:
  mutable std::mutex mutex_;
  std::map<std::pair<std::string, int>, uint64_t> requests_;
  std::map<std::string, Histogram> latency_;
  Histogram dbWait_;
  std::map<std::string, Histogram> custom_;
  struct Gauge {
    std::string help;
    std::function<double()> read;
  };
  std::map<std::string, Gauge> gauges_;
  std::atomic<int64_t> connections_{0};
};

}  // namespace qs
