/*
 * Checks the access token of a social API call. require parses the header, looks the token up and
 * demands one permission; requireSelf then needs the grant that require returned. Failures are
 * thrown as ApiError. origin separately builds the base address for links.
 */
#include "server/SocialAuth.h"

#include "server/protocol/ApiError.h"
#include "server/protocol/BearerToken.h"

#include <algorithm>

namespace qs {

SocialGrant SocialAuth::require(DbConnection& db, const HttpRequest& req, const std::string& permission,
                                int64_t nowMs) {
  const auto header = req.header("authorization");
  if (!header) throw ApiError(401, "missing_token", "Authorization: Bearer <access token> is required");
  const auto token = parseBearer(*header);
  if (!token) throw ApiError(401, "malformed_token", "the bearer token is malformed");
  SocialGrant grant = SocialTokenStore::check(db, *token, nowMs);
  if (std::find(grant.scopes.begin(), grant.scopes.end(), permission) == grant.scopes.end())
    throw ApiError(403, "permission_missing", "this call needs the permission " + permission,
                   {{"permission", permission}});
  return grant;
}

void SocialAuth::requireSelf(const HttpRequest& req, const SocialGrant& grant) {
  auto it = req.params.find("node");
  // A route without a {node} part passes, as do "me" and the user's own id.
  if (it == req.params.end() || it->second == "me" || it->second == grant.userId) return;
  throw ApiError(403, "not_your_object", "a token reaches its own user's objects only");
}

std::string SocialAuth::origin(const HttpRequest& req) {
  std::string host = req.header("host").value_or("127.0.0.1");
  // The Host header comes from the client and ends up in links, so it may hold only characters of
  // a host name, port or bracketed IPv6 address; otherwise the loopback address is used.
  const bool safe = !host.empty() && host.size() < 256 && std::all_of(host.begin(), host.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == ':' || c == '-' || c == '[' || c == ']';
  });
  return "http://" + (safe ? host : std::string("127.0.0.1"));
}

}  // namespace qs
