#pragma once
// Asynchronous HTTP/1.1 requests on the network worker. Send() returns at once;
// the answer (or the reason there is none) reaches `done` through the poster,
// exactly once, unless the worker is shut down first.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/net/Net.h"

namespace qe::net {

using Headers = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
  std::string method = "GET";
  std::string url;  // http://host:port/path?query
  Headers headers;  // sent as given; a body without Content-Type is sent as JSON
  std::string body;
  double connectTimeout = 5;  // seconds, resolve and connect
  double timeout = 10;        // seconds, writing the request and reading the answer
  // Delays in seconds before each further try. A try is repeated only when no
  // answer came or the server said 429, 502, 503 or 504; so set retries only
  // for requests that may safely run twice (reads, and writes with an id).
  std::vector<double> retryDelays;
  double jitter = 0.2;  // each delay is scaled by a random factor in [1 - j, 1 + j]
};

struct HttpResponse {
  int status = 0;      // 0 when no answer came; `error` says why
  std::string error;   // empty when an answer came
  std::string body;
  Headers headers;
  int attempts = 0;    // tries made

  bool ok() const { return status >= 200 && status < 300; }
  // The first header of that name (case-insensitive), or empty.
  std::string Header(std::string_view name) const;
};

class Http {
 public:
  using Done = std::function<void(HttpResponse)>;
  static void Send(HttpRequest request, Poster poster, Done done);
  // Whether a try that ended so should be repeated (see retryDelays).
  static bool Retryable(const HttpResponse& r);
  static constexpr size_t kMaxBody = 8 << 20;  // larger answers are an error
};

}  // namespace qe::net
