/*
 * Builds the JSON error body, either from a thrown error's stored fields or directly from a code
 * and message.
 */
#include "server/protocol/ApiError.h"

namespace qs {

ApiError::ApiError(int status, std::string code, std::string message, nlohmann::json extra)
    : std::runtime_error(message), status_(status), code_(std::move(code)), extra_(std::move(extra)) {}

nlohmann::json ApiError::body() const {
  nlohmann::json error = extra_.is_object() ? extra_ : nlohmann::json::object();
  // Set after the copy, so an extra field named code or message is overwritten.
  error["code"] = code_;
  error["message"] = what();
  return nlohmann::json{{"error", error}};
}

std::string errorBody(std::string_view code, std::string_view message) {
  return nlohmann::json{{"error", {{"code", code}, {"message", message}}}}.dump();
}

}  // namespace qs
