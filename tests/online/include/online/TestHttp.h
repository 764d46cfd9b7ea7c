#pragma once
// A blocking HTTP/1.1 client for tests, one connection per request, to a
// loopback port.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace qtest {

struct HttpResult {
  int status = 0;  // 0: no answer (connection refused or reset)
  std::string body;
  std::map<std::string, std::string> headers;  // lower-case names
  nlohmann::json json() const;                 // null when the body is not JSON
  std::string errorCode() const;               // error.code of an error body, or ""
};

using Headers = std::vector<std::pair<std::string, std::string>>;

class TestHttp {
 public:
  explicit TestHttp(uint16_t port, std::string host = "127.0.0.1") : port_(port), host_(std::move(host)) {}

  HttpResult request(const std::string& method, const std::string& target, const std::string& body = "",
                     const Headers& headers = {}) const;
  // With a session token, sent as "Authorization: Bearer <token>".
  HttpResult get(const std::string& target, const std::string& token = "") const;
  HttpResult post(const std::string& target, const nlohmann::json& body, const std::string& token = "") const;

  // Sends raw bytes and returns what the server answered before closing (or
  // until `timeoutMs`): for tests of the HTTP limits.
  std::string raw(const std::string& bytes, int timeoutMs = 5000) const;

  uint16_t port() const { return port_; }

 private:
  uint16_t port_;
  std::string host_;
};

}  // namespace qtest
