/*
 * Appends analytics lines to JSON Lines files on a background thread, so that Push does not wait
 * for the disk. Push puts a line on a mutex-guarded queue and wakes Run, which takes lines out one
 * at a time and hands them to Write with the mutex released. Write adds each line to a backlog of
 * its own, which keeps arrival order across a disk failure. The destructor lets the queue run out
 * before it joins the thread.
 */
#include "services/AnalyticsWriter.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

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
  // An empty queue means each line had its write attempt, not that it is on disk: what Write could
  // not append waits in kept_.
  drained_.wait(lock, [this] { return queue_.empty() && !writing_; });
}

void AnalyticsWriter::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
    while (!queue_.empty()) {
      auto [dest, line] = std::move(queue_.front());
      queue_.pop_front();
      // The line has left the queue but is not written yet; without this flag Flush would return
      // in that gap.
      writing_ = true;
      lock.unlock();
      Write(dest, std::move(line));
      lock.lock();
      writing_ = false;
    }
    drained_.notify_all();
    if (stop_) return;
  }
}

void AnalyticsWriter::Write(char destination, std::string line) {
  // Run calls this without the mutex, so kept_, failing_ and dropped_ belong to the writer thread.
  kept_.emplace_back(destination, std::move(line));
  if (kept_.size() > kMaxKept) {
    kept_.pop_front();
    ++dropped_;
  }
  while (!kept_.empty()) {
    std::string why;
    // The front line is popped only after a successful append. There is no timer: a failed line is
    // tried again when the next one arrives.
    if (!Append(kept_.front().first, kept_.front().second, why)) {
      if (!failing_)
        qe::LogError("analytics: cannot append to " + (dir_ / FileName(kept_.front().first)).string() + ": " +
                     why + "; events are kept in memory and written later");
      failing_ = true;
      return;
    }
    kept_.pop_front();
  }
  if (failing_) {
    qe::LogInfo("analytics: appending to " + dir_.string() + " works again" +
                (dropped_ ? "; " + std::to_string(dropped_) + " older events were dropped" : std::string()));
    failing_ = false;
    dropped_ = 0;
  }
}

bool AnalyticsWriter::Append(char destination, const std::string& line, std::string& why) {
  std::error_code ec;
  if (failing_) std::filesystem::create_directories(dir_, ec);  // it may be back
  const std::filesystem::path file = dir_ / FileName(destination);
  std::FILE* out = std::fopen(file.c_str(), "a");
  if (!out) {
    why = std::strerror(errno);
    return false;
  }
  bool ok = std::fwrite(line.data(), 1, line.size(), out) == line.size() && std::fputc('\n', out) != EOF;
  if (!ok) why = std::strerror(errno);
  // Buffered data may reach the disk only at fclose, so its failure counts too; an earlier error
  // text is kept.
  if (std::fclose(out) != 0 && ok) {
    ok = false;
    why = std::strerror(errno);
  }
  return ok;
}
