/*
 * Turns sign-in and token request bodies into typed structs, field by field, so the first bad
 * field throws and no partial result is returned. Token requests take two steps: parseTokenRequest
 * reduces a form or JSON body to one JSON object, and parsePasswordGrant reads the grant's fields
 * from such an object.
 */
#include "server/protocol/AuthBodies.h"

#include "server/protocol/ApiError.h"
#include "server/protocol/JsonBody.h"
#include "server/protocol/QueryString.h"
#include "server/protocol/Utf8.h"

#include <algorithm>

namespace qs {

SocialSignIn parseSocialSignIn(const nlohmann::json& body) {
  SocialSignIn s;
  s.titleId = requireString(body, "titleId", 64);
  s.accessToken = requireString(body, "accessToken", 128);
  const auto create = body.find("createAccount");
  // The type is tested before the read, which would throw on a non-boolean; the string "true" or
  // the number 1 therefore counts as false.
  s.createAccount = create != body.end() && create->is_boolean() && create->get<bool>();
  return s;
}

bool safeDeviceId(std::string_view id) {
  return id.size() >= 8 && id.size() <= 128 && std::all_of(id.begin(), id.end(), [](char c) {
           return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
                  c == '.' || c == ':';
         });
}

DeviceSignIn parseDeviceSignIn(const nlohmann::json& body) {
  DeviceSignIn d;
  d.titleId = requireString(body, "titleId", 64);
  d.deviceId = requireString(body, "deviceId", 128);
  if (!safeDeviceId(d.deviceId))
    throw ApiError(422, "bad_field", "deviceId must be 8..128 characters of A-Z a-z 0-9 - _ . :");
  d.name = optionalString(body, "name", 32);
  if (auto it = body.find("avatar"); it != body.end() && !it->is_null()) {
    // Unsigned values are compared as uint64_t because a huge one could wrap when read as int64_t:
    // 18446744073709551615 would become -1 and pass the range.
    const bool inRange = it->is_number_unsigned() ? it->get<uint64_t>() <= 1000
                                                  : it->is_number_integer() && it->get<int64_t>() >= -1 &&
                                                        it->get<int64_t>() <= 1000;
    if (!inRange)
      throw ApiError(422, "bad_field", "avatar must be an integer in -1..1000");
    d.avatar = it->get<int64_t>();
  }
  return d;
}

nlohmann::json parseTokenRequest(std::string_view contentType, std::string_view body) {
  const size_t first = body.find_first_not_of(" \t\r\n");
  // A body whose first non-blank character is { goes to the JSON parser even under the form
  // content type.
  const bool looksJson = first != std::string_view::npos && body[first] == '{';
  if (contentType.rfind("application/x-www-form-urlencoded", 0) == 0 && !looksJson) {
    const RequestTarget form = parseTarget("?" + std::string(body));
    nlohmann::json out = nlohmann::json::object();
    if (!form.valid) throw ApiError(400, "bad_form", "the form has a bad percent escape");
    for (const auto& [k, v] : form.query) {
      // Form fields are bytes; one that is not UTF-8 cannot be a valid value.
      if (!validUtf8(k) || !validUtf8(v)) throw ApiError(400, "bad_form", "a form field is not UTF-8");
      out[k] = v;
    }
    return out;
  }
  return parseJsonObject(body);
}

PasswordGrant parsePasswordGrant(const nlohmann::json& fields) {
  PasswordGrant g;
  g.clientId = optionalString(fields, "client_id", 64);
  g.grantType = requireString(fields, "grant_type", 64);
  // Any other grant type returns here with username, password and scope still empty, so callers
  // must look at grantType first.
  if (g.grantType != "password") return g;
  g.username = requireString(fields, "username", 64);
  g.password = requireString(fields, "password", 256);
  g.scope = optionalString(fields, "scope", 512).value_or("public_profile");
  return g;
}

}  // namespace qs
