#pragma once
// Appends lines to the destinations' event logs on its own thread, so that
// logging never waits for the disk. Push returns at once; Flush waits until
// everything pushed so far is written.
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

class AnalyticsWriter {
 public:
  explicit AnalyticsWriter(std::filesystem::path dir);
  ~AnalyticsWriter();
  AnalyticsWriter(const AnalyticsWriter&) = delete;
  AnalyticsWriter& operator=(const AnalyticsWriter&) = delete;

  void Push(char destination, std::string line);
  void Flush();
  const std::filesystem::path& dir() const { return dir_; }
  static std::string FileName(char destination);

 private:
  void Run();
  void Write(char destination, const std::string& line);
  std::filesystem::path dir_;
  std::mutex mutex_;
  std::condition_variable wake_, drained_;
  std::deque<std::pair<char, std::string>> queue_;
  bool writing_ = false;
  bool stop_ = false;
  std::thread thread_;
};
