#pragma once
// An answer the server refuses a request with. Handlers throw it; the HTTP
// layer turns it into the status and the JSON error body every route shares:
//   {"error":{"code":"insufficient_funds","message":"…", ...extra}}
#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>

namespace qs {

class ApiError : public std::runtime_error {
 public:
  ApiError(int status, std::string code, std::string message, nlohmann::json extra = nlohmann::json::object());

  int status() const { return status_; }
  const std::string& code() const { return code_; }
  // The error body, with `extra`'s fields next to code and message.
  nlohmann::json body() const;

 private:
  int status_;
  std::string code_;
  nlohmann::json extra_;
};

// The error body for a status and code, for answers that are not thrown.
std::string errorBody(std::string_view code, std::string_view message);

}  // namespace qs
