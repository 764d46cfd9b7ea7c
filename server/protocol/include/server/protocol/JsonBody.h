#pragma once
// Request bodies: a JSON object, or ApiError 400.
#include <nlohmann/json.hpp>

#include <string_view>

namespace qs {

nlohmann::json parseJsonObject(std::string_view body);

// Field readers that throw ApiError 422 naming the field.
std::string requireString(const nlohmann::json& body, const char* field, size_t maxBytes);
std::optional<std::string> optionalString(const nlohmann::json& body, const char* field, size_t maxBytes);

}  // namespace qs
