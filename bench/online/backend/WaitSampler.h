#pragma once
// What the database's sessions are doing during a load step: every 200 ms a
// psql query of pg_stat_activity counts the client backends by state and wait
// event ("running" when active with no wait), so a step can say whether the
// database waited on its disk (WALSync, WALWrite), on locks, ran on its CPU,
// or sat idle waiting for the servers (ClientRead).
#include <nlohmann/json.hpp>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>

class WaitSampler {
 public:
  // `socketDir`: the folder of the cluster's Unix socket; empty samples nothing.
  explicit WaitSampler(std::string socketDir) : socketDir_(std::move(socketDir)) {}
  ~WaitSampler() { Stop(); }

  void Start();
  // {event: mean sessions in it} over the samples since Start(), busiest first.
  nlohmann::json Stop();

 private:
  void Sample();

  std::string socketDir_;
  std::thread thread_;
  std::atomic<bool> running_{false};
  std::mutex mutex_;
  std::map<std::string, double> sessions_;
  int samples_ = 0;
};
