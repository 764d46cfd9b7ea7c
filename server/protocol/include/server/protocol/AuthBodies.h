#pragma once
// The sign-in and token request bodies, checked before any database work.
// Each reader throws ApiError (400 for a body that is not a JSON object, 422
// naming the field) and returns only well-formed values.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qs {

// POST /v1/auth/social {titleId, accessToken, createAccount}
struct SocialSignIn {
  std::string titleId, accessToken;
  bool createAccount = false;  // only a JSON true creates
};
SocialSignIn parseSocialSignIn(const nlohmann::json& body);

// POST /v1/auth/device {titleId, deviceId, name?, avatar?}
struct DeviceSignIn {
  std::string titleId;
  std::string deviceId;  // 8..128 of A-Z a-z 0-9 - _ . :
  std::optional<std::string> name;  // ≤ 32 bytes
  std::optional<int64_t> avatar;    // -1..1000
};
DeviceSignIn parseDeviceSignIn(const nlohmann::json& body);
bool safeDeviceId(std::string_view id);

// POST /social/v1/oauth/token: a form (application/x-www-form-urlencoded) or a
// JSON object, read into one object of the request's fields.
nlohmann::json parseTokenRequest(std::string_view contentType, std::string_view body);

// The password grant's fields (test servers only).
struct PasswordGrant {
  std::optional<std::string> clientId;
  std::string grantType, username, password, scope;
};
PasswordGrant parsePasswordGrant(const nlohmann::json& fields);

}  // namespace qs
