/*
 * Parses request bodies as JSON objects and reads string fields from them, turning each failure
 * into an ApiError. requireString() builds on optionalString() and so shares its type and length
 * checks.
 */
#include "server/protocol/JsonBody.h"

#include "server/protocol/ApiError.h"

namespace qs {

nlohmann::json parseJsonObject(std::string_view body) {
  // The false turns off the parser's exceptions; bad syntax comes back as a discarded value
  // instead.
  nlohmann::json doc = nlohmann::json::parse(body, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) throw ApiError(400, "bad_json", "the body must be a JSON object");
  return doc;
}

std::optional<std::string> optionalString(const nlohmann::json& body, const char* field, size_t maxBytes) {
  auto it = body.find(field);
  // An explicit null counts as absent.
  if (it == body.end() || it->is_null()) return std::nullopt;
  if (!it->is_string()) throw ApiError(422, "bad_field", std::string(field) + " must be a string");
  const std::string& value = it->get_ref<const std::string&>();
  if (value.size() > maxBytes)
    throw ApiError(422, "bad_field", std::string(field) + " is longer than " + std::to_string(maxBytes) + " bytes");
  return value;
}

std::string requireString(const nlohmann::json& body, const char* field, size_t maxBytes) {
  auto value = optionalString(body, field, maxBytes);
  // An empty string counts as missing here, although optionalString() returns it as a value.
  if (!value || value->empty()) throw ApiError(422, "bad_field", std::string(field) + " is missing");
  return *value;
}

}  // namespace qs
