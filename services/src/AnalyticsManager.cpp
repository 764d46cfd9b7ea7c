/*
 * Sends analytics events to a log writer in the data folder. The Log functions have
 * AnalyticsFanOut build one record per destination, and Send stamps the records and pushes them as
 * JSON lines. All share one writer, opened by StartAnalytics or by the first event that finds a
 * data folder; without a folder, events reach just the debug log.
 */
#include "services/AnalyticsManager.h"

#include <chrono>
#include <ctime>
#include <memory>

#include "engine/Log.h"
#include "engine/Platform.h"
#include "services/AnalyticsWriter.h"

std::function<void()> AnalyticsManager::enableCrashReports;

namespace {

// A static inside the function is built on first use, so events logged during static
// initialisation find it ready.
std::unique_ptr<AnalyticsWriter>& Writer() {
  static std::unique_ptr<AnalyticsWriter> writer;
  return writer;
}

std::string UtcNow() {
  auto now = std::chrono::system_clock::now();
  std::time_t t = std::chrono::system_clock::to_time_t(now);
  // Keeps the part below a second: 1700000000005 ms leaves 5, printed as ".005".
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[40];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
  char out[48];
  std::snprintf(out, sizeof out, "%s.%03dZ", buf, static_cast<int>(ms));
  return out;
}

}  // namespace

std::filesystem::path AnalyticsManager::LogDir() {
  const auto& data = qe::Platform::Get().dataDir;
  // An empty data folder must stay empty here; joining it would give the relative path "analytics"
  // in the working directory.
  return data.empty() ? std::filesystem::path() : data / "analytics";
}

void AnalyticsManager::StartAnalytics() {
  if (!Writer() && !LogDir().empty()) StartIn(LogDir());
  if (enableCrashReports) enableCrashReports();
  qe::Log(qe::LogLevel::Debug, "analytics: collection on, crash reports on");
}

void AnalyticsManager::StartIn(const std::filesystem::path& dir) {
  // Destroys the old writer before the new one is built. Assignment alone would build the new one
  // first, leaving two alive at once.
  Writer().reset();
  Writer() = std::make_unique<AnalyticsWriter>(dir);
}

void AnalyticsManager::Flush() {
  if (Writer()) Writer()->Flush();
}

// Not final: a later event opens a new writer if there is a data folder.
void AnalyticsManager::Stop() { Writer().reset(); }

// Needs at least one record, because the debug line reads records[0].
void AnalyticsManager::Send(const AnalyticsRecord* records, size_t count) {
  // Events before start-up still reach the data folder's logs.
  if (!Writer() && !LogDir().empty()) StartIn(LogDir());
  qe::Log(qe::LogLevel::Debug, "analytics: " + records[0].event + " " + records[0].param);
  if (!Writer()) return;
  // Taken once, so all records of one event carry the same time.
  std::string time = UtcNow();
  for (size_t i = 0; i < count; ++i) Writer()->Push(records[i].destination, records[i].ToJsonLine(time));
}

void AnalyticsManager::LogPlatformEvent(const std::string& name) {
  AnalyticsRecord r = AnalyticsFanOut::PlatformEvent(name);
  Send(&r, 1);
}

// Every event also goes to the debug log, one line each, for people reading a run.
void AnalyticsManager::LogEvent(const std::string& name, const std::string& param, int value) {
  qe::Log(qe::LogLevel::Debug, "analytics: " + name + " " + param + "=" + std::to_string(value));
  Send(AnalyticsFanOut::IntEvent(name, param, value));
}

void AnalyticsManager::LogEvent(const std::string& name, const std::string& param) {
  qe::Log(qe::LogLevel::Debug, "analytics: " + name + " " + param);
  Send(AnalyticsFanOut::StringEvent(name, param));
}

void AnalyticsManager::LogMPEvent(const std::string& name, int value) {
  Send(AnalyticsFanOut::MultiplayerEvent(name, value));
}

void AnalyticsManager::LogMultiplayerPlayTime(float minutes) { Send(AnalyticsFanOut::PlayTime(minutes)); }
