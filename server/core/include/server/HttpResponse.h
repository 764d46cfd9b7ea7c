#pragma once
#include "server/protocol/ApiError.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace qs {

struct HttpResponse {
  int status = 200;
  std::string body;
  std::string contentType = "application/json";
  std::vector<std::pair<std::string, std::string>> headers;

  static HttpResponse json(int status, const nlohmann::json& body) {
    return HttpResponse{status, body.dump(), "application/json", {}};
  }
  static HttpResponse ok(const nlohmann::json& body) { return json(200, body); }
  static HttpResponse error(const ApiError& e) { return json(e.status(), e.body()); }
  static HttpResponse error(int status, std::string_view code, std::string_view message) {
    return HttpResponse{status, errorBody(code, message), "application/json", {}};
  }
};

// Sends the answer of one request. Callable from any thread, exactly once;
// it posts the write to the connection's I/O thread.
using Reply = std::function<void(HttpResponse)>;

}  // namespace qs
