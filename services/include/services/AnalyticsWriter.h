#pragma once
// Appends lines to the destinations' event logs on its own thread, so that
// logging never waits for the disk. Push returns at once; Flush waits until
// everything pushed so far is written, or kept.
//
// A line that cannot be appended (the folder is missing or unwritable, the disk
// is full) is kept in memory, up to kMaxKept lines (the oldest go first), and
// written before the next line once appending works again. The failure is logged
// once, and the recovery once.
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

  static constexpr size_t kMaxKept = 1000;

  void Push(char destination, std::string line);
  void Flush();
  const std::filesystem::path& dir() const { return dir_; }
  static std::string FileName(char destination);

 private:
  void Run();
  void Write(char destination, std::string line);
  bool Append(char destination, const std::string& line, std::string& why);
  std::filesystem::path dir_;
  std::mutex mutex_;
  std::condition_variable wake_, drained_;
  std::deque<std::pair<char, std::string>> queue_;
  bool writing_ = false;
  bool stop_ = false;
  // Used by the writing thread only.
  std::deque<std::pair<char, std::string>> kept_;
  size_t dropped_ = 0;
  bool failing_ = false;
  std::thread thread_;
};
