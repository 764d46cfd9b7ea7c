/*
 * Averages session counts over repeated psql runs. Start() clears the totals and launches a thread
 * that calls Sample(), which adds each successful query's counts to sessions_; Stop() joins the
 * thread and divides by samples_. mutex_ guards those totals, while the atomic running_ tells the
 * thread to end.
 */
#include "WaitSampler.h"

#include "online/PostgresProcess.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

void WaitSampler::Start() {
  // Assigning to a thread that is still joinable would terminate the program, so an earlier run is
  // joined first.
  Stop();
  {
    std::lock_guard lock(mutex_);
    sessions_.clear();
    samples_ = 0;
  }
  if (socketDir_.empty()) return;
  running_ = true;
  thread_ = std::thread([this] {
    // Bounded by the step that stops it; at most one psql every 200 ms.
    while (running_) {
      Sample();
      // Four short sleeps instead of a long one let Stop() get through this wait in about 50 ms.
      for (int i = 0; i < 4 && running_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  });
}

void WaitSampler::Sample() {
  const std::string query =
      "select state || ':' || case when state = 'active' and wait_event is null then 'running' "
      "else coalesce(wait_event_type || '/' || wait_event, 'none') end, count(*) from pg_stat_activity "
      "where backend_type = 'client backend' and pid <> pg_backend_pid() group by 1";
  const std::string command = qtest::PostgresProcess::bin("psql") + " -X -At -F ' ' -h '" + socketDir_ +
                              "' -U quibbly -d quibbly -c \"" + query + "\" 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return;
  std::map<std::string, double> now;
  char line[256];
  while (fgets(line, sizeof line, pipe)) {
    std::string text(line);
    // State names can hold spaces, so the count is split off at the last one: "idle in
    // transaction:Client/ClientRead 2" adds 2 under the whole text before it.
    const size_t space = text.rfind(' ');
    if (space == std::string::npos) continue;
    now[text.substr(0, space)] += std::atof(text.c_str() + space + 1);
  }
  // Counts are merged only after psql succeeds, so a failed query adds neither sessions nor a
  // sample.
  if (pclose(pipe) != 0) return;
  std::lock_guard lock(mutex_);
  for (const auto& [event, n] : now) sessions_[event] += n;
  ++samples_;
}

nlohmann::json WaitSampler::Stop() {
  running_ = false;
  if (thread_.joinable()) thread_.join();
  std::lock_guard lock(mutex_);
  std::vector<std::pair<std::string, double>> rows(sessions_.begin(), sessions_.end());
  std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  nlohmann::json out = nlohmann::json::object();
  // Samples without the event count as zero: 3 sessions in 2 of 4 samples give 1.5.
  for (const auto& [event, n] : rows) out[event] = samples_ > 0 ? n / samples_ : 0.0;
  return out;
}
