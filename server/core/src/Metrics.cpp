/*
 * Collects request, database and custom timings in histograms and renders them, with counters and
 * gauges, in the Prometheus text format. One mutex guards the maps and histograms for both
 * recording and rendering. A gauge stores a callback instead of a value, so it is read only when a
 * scrape asks.
 */
#include "server/Metrics.h"

#include <cstdio>

namespace qs {
namespace {

// Unlike std::to_string, %.9g drops trailing zeros and keeps small values: 0.25 stays 0.25, and
// 0.00000012 does not become 0.
std::string number(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.9g", v);
  return buf;
}

// A raw quote or line break would end the label or the sample early, so both are escaped, as is
// the backslash that marks an escape.
std::string escapeLabel(const std::string& v) {
  std::string out;
  for (char c : v) {
    if (c == '\\' || c == '"') out.push_back('\\');
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    out.push_back(c);
  }
  return out;
}

}  // namespace

// A value equal to a bound belongs to that bucket, since le means less than or equal. Above the
// last bound i equals kBounds.size(), so counts_ needs one slot more than there are bounds.
void Histogram::observe(double seconds) {
  size_t i = 0;
  while (i < kBounds.size() && seconds > kBounds[i]) ++i;
  ++counts_[i];
  sum_ += seconds;
  ++count_;
}

// Slots hold separate counts, while the format wants running totals: with two bounds, stored
// counts 2, 1 and 4 print as 2, 3 and, for +Inf, 7.
void Histogram::render(std::string& out, const std::string& name, const std::string& labels) const {
  const std::string sep = labels.empty() ? "" : ",";
  uint64_t cumulative = 0;
  for (size_t i = 0; i < kBounds.size(); ++i) {
    cumulative += counts_[i];
    out += name + "_bucket{" + labels + sep + "le=\"" + number(kBounds[i]) + "\"} " + std::to_string(cumulative) + "\n";
  }
  out += name + "_bucket{" + labels + sep + "le=\"+Inf\"} " + std::to_string(count_) + "\n";
  const std::string braces = labels.empty() ? "" : "{" + labels + "}";
  out += name + "_sum" + braces + " " + number(sum_) + "\n";
  out += name + "_count" + braces + " " + std::to_string(count_) + "\n";
}

void Metrics::observeRequest(const std::string& route, int status, double seconds) {
  std::lock_guard lock(mutex_);
  ++requests_[{route, status}];
  latency_[route].observe(seconds);
}

void Metrics::observeDbWait(double seconds) {
  std::lock_guard lock(mutex_);
  dbWait_.observe(seconds);
}

void Metrics::addGauge(std::string name, std::string help, std::function<double()> read) {
  std::lock_guard lock(mutex_);
  // Registering a name again replaces the earlier gauge.
  gauges_[std::move(name)] = {std::move(help), std::move(read)};
}

void Metrics::observe(const std::string& histogramName, double seconds) {
  std::lock_guard lock(mutex_);
  custom_[histogramName].observe(seconds);
}

std::string Metrics::render() const {
  // The lock stays held while the gauge callbacks run, so a callback must not call a Metrics
  // method that takes mutex_.
  std::lock_guard lock(mutex_);
  std::string out;
  out += "# HELP quibbly_http_requests_total HTTP requests by route and status.\n";
  out += "# TYPE quibbly_http_requests_total counter\n";
  for (const auto& [key, n] : requests_)
    out += "quibbly_http_requests_total{route=\"" + escapeLabel(key.first) + "\",status=\"" +
           std::to_string(key.second) + "\"} " + std::to_string(n) + "\n";
  out += "# HELP quibbly_http_request_seconds Time from a complete request to its answer being queued.\n";
  out += "# TYPE quibbly_http_request_seconds histogram\n";
  for (const auto& [route, h] : latency_)
    h.render(out, "quibbly_http_request_seconds", "route=\"" + escapeLabel(route) + "\"");
  out += "# HELP quibbly_db_pool_wait_seconds Time a database job waited for a worker.\n";
  out += "# TYPE quibbly_db_pool_wait_seconds histogram\n";
  dbWait_.render(out, "quibbly_db_pool_wait_seconds", "");
  // These names are written unescaped, so callers of observe have to pass valid metric names.
  for (const auto& [name, h] : custom_) {
    out += "# TYPE " + name + " histogram\n";
    h.render(out, name, "");
  }
  out += "# HELP quibbly_open_connections Open client connections.\n# TYPE quibbly_open_connections gauge\n";
  out += "quibbly_open_connections " + std::to_string(connections_.load()) + "\n";
  for (const auto& [name, g] : gauges_)
    out += "# HELP " + name + " " + g.help + "\n# TYPE " + name + " gauge\n" + name + " " + number(g.read()) + "\n";
  return out;
}

}  // namespace qs
