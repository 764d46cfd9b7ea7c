#pragma once
// A native app's login request (GET or POST /social/oauth/authorize), checked
// before anything is shown or redirected: an unchecked redirect_uri would send
// codes to anyone.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/protocol/QueryString.h"

namespace qs {

struct AuthorizeRequest {
  // The OAuth fields the consent form sends back, each present ("" when not given).
  std::map<std::string, std::string> oauth;
  std::vector<std::string> scopes;  // known permissions, at least one

  // The request of `params` (the query of the GET or the posted form) for the
  // app `appId`: a loopback redirect, response_type=code, an S256 PKCE
  // challenge, a state of at most 256 bytes and known scopes (public_profile
  // when none). Nullopt with the page's text in `why` otherwise.
  static std::optional<AuthorizeRequest> check(const QueryParams& params, std::string_view appId, std::string& why);

  // The address the browser goes back to: the redirect with `query`
  // ("code=…" or "error=access_denied") and the app's state, encoded.
  std::string back(std::string_view query) const;
};

}  // namespace qs
