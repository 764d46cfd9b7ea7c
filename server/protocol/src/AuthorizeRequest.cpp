/*
 * Validates the parameters of a login request against the app's id and the rules in SocialRules,
 * and builds the address the answer goes back to. check() copies the parameters it knows into the
 * oauth map, puts the first broken rule into why as a sentence, and parses the scopes last. back()
 * reads the same map, so it needs a request that check() filled.
 */
#include "server/protocol/AuthorizeRequest.h"

#include "server/protocol/FormBody.h"
#include "server/protocol/SocialRules.h"

namespace qs {

std::optional<AuthorizeRequest> AuthorizeRequest::check(const QueryParams& in, std::string_view appId,
                                                        std::string& why) {
  AuthorizeRequest r;
  for (const char* k : {"response_type", "client_id", "redirect_uri", "scope", "state", "code_challenge",
                        "code_challenge_method"}) {
    auto it = in.find(k);
    // An absent parameter still gets an entry, an empty one, so the at() calls in back() find
    // their keys.
    r.oauth[k] = it == in.end() ? "" : it->second;
  }
  why.clear();
  if (r.oauth["client_id"] != appId) why = "This app is not known to the network.";
  else if (!SocialRules::loopbackRedirect(r.oauth["redirect_uri"])) why = "The app asked to return to an address that is not on this device.";
  else if (r.oauth["response_type"] != "code") why = "The app asked for an unsupported kind of login.";
  else if (r.oauth["code_challenge_method"] != "S256" || !SocialRules::pkceText(r.oauth["code_challenge"]))
    why = "The app's login request is missing its proof key.";
  else if (r.oauth["state"].size() > 256) why = "The app's login request is too long.";
  if (!why.empty()) return std::nullopt;
  auto scopes = SocialRules::scopes(r.oauth["scope"].empty() ? "public_profile" : r.oauth["scope"]);
  if (!scopes) {
    why = "The app asked for a permission this network does not grant.";
    return std::nullopt;
  }
  r.scopes = *scopes;
  return r;
}

std::string AuthorizeRequest::back(std::string_view query) const {
  const std::string& uri = oauth.at("redirect_uri");
  // The query is added as it is and must already be encoded; only state is encoded here. State "a
  // b" ends up as "&state=a%20b".
  return uri + (uri.find('?') == std::string::npos ? "?" : "&") + std::string(query) + "&state=" +
         urlEncode(oauth.at("state"));
}

}  // namespace qs
