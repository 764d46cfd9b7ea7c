#pragma once
// The social network's graph parameters, request bodies and web forms, checked
// before any database work. The readers throw ApiError (400 for a body that is
// not a JSON object or a malformed parameter, 422 naming the field) and return
// only well-formed values.
#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "server/protocol/FormBody.h"
#include "server/protocol/Multipart.h"
#include "server/protocol/QueryString.h"

namespace qs {

// ?limit=1..100 (25 when absent), else 400 bad_limit.
size_t parseGraphLimit(const QueryParams& query);

// A page of a friend list: the limit and ?after=, the offset an earlier
// page's cursors gave (up to 6 digits), else 400 bad_cursor.
struct GraphPage {
  size_t limit = 25;
  size_t offset = 0;
};
GraphPage parseGraphPage(const QueryParams& query);

// The larger of ?width= and ?height= of a profile picture; a size that is
// absent or not 1..4 digits counts as 128.
int parsePictureSize(const QueryParams& query);

// POST /social/v1/apprequests {message, title?, data?, to?, exclude_ids?, max_recipients?}
struct AppRequestBody {
  std::string message, title, data;
  std::vector<std::string> to;  // distinct ids, the excluded ones left out, at most kMaxRecipients
};
AppRequestBody parseAppRequest(std::string_view body);

// POST /social/v1/activities {event, client_id}: 401 invalid_client unless the
// client is `appId`, 422 bad_event unless the event is "activate_app".
void parseActivity(std::string_view body, std::string_view appId);

// The authorization-code grant's fields of a token request
// (parseTokenRequest): 401 invalid_client unless client_id is `appId`, 400
// invalid_request for a malformed PKCE verifier.
struct CodeGrant {
  std::string code, verifier, redirectUri;
};
CodeGrant parseCodeGrant(const nlohmann::json& fields, std::string_view appId);

// POST /social/v1/graph/{node}/photos: multipart "image" (a PNG of at most 8 MB)
// and "message" (UTF-8 text of at most 2 KB). 400 bad_multipart, 413
// photo_too_large, 422.
struct PhotoPost {
  std::string png, message;
  int width = 0, height = 0;
};
PhotoPost parsePhotoPost(std::string_view contentType, std::string_view body);

// The web page's new profile picture: the part "picture" of an upload, a PNG
// of at most kMaxProfilePictureBytes and 16..2048 pixels a side; null otherwise.
constexpr size_t kMaxProfilePictureBytes = 1024 * 1024;
const MultipartPart* profilePicture(const MultipartBody& upload);

// The web page's sign-up form. `refusal` is the text the page shows when the
// fields cannot make an account, nullptr when they can.
struct SignupForm {
  std::string name, username, password;
  const char* refusal = nullptr;
};
SignupForm readSignupForm(const FormFields& form);

// A form's field, "" when absent.
std::string formField(const FormFields& form, const char* name);

}  // namespace qs
