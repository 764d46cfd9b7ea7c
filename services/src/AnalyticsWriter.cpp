#include "services/AnalyticsWriter.h"

#include <fstream>

#include "engine/Log.h"

AnalyticsWriter::AnalyticsWriter(std::filesystem::path dir) : dir_(std::move(dir)) {
  std::error_code ec;
  std::filesystem::create_directories(dir_, ec);
  if (ec) qe::LogError("analytics: cannot create " + dir_.string() + ": " + ec.message());
  thread_ = std::thread([this] { Run(); });
}

AnalyticsWriter::~AnalyticsWriter() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

std::string AnalyticsWriter::FileName(char destination) {
  switch (destination) {
    case 'A': return "app_analytics.jsonl";
    case 'B': return "platform_analytics.jsonl";
    default: return "attribution.jsonl";
  }
}

void AnalyticsWriter::Push(char destination, std::string line) {
  {
    std::lock_guard lock(mutex_);
    queue_.emplace_back(destination, std::move(line));
  }
  wake_.notify_one();
}

void AnalyticsWriter::Flush() {
  std::unique_lock lock(mutex_);
  drained_.wait(lock, [this] { return queue_.empty() && !writing_; });
}

void AnalyticsWriter::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
    while (!queue_.empty()) {
      auto [dest, line] = std::move(queue_.front());
      queue_.pop_front();
      writing_ = true;
      lock.unlock();
      Write(dest, line);
      lock.lock();
      writing_ = false;
    }
    drained_.notify_all();
    if (stop_) return;
  }
}

void AnalyticsWriter::Write(char destination, const std::string& line) {
  std::ofstream out(dir_ / FileName(destination), std::ios::app);
  out << line << '\n';
  if (!out) qe::LogError("analytics: cannot append to " + FileName(destination));
}
