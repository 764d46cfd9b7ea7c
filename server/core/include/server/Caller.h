#pragma once
#include <cstdint>
#include <string>

namespace qs {

// The account behind a request's session token.
struct Caller {
  int64_t accountId = 0;
  std::string kind;       // "social" (backend player) or "device" (guest)
  std::string tokenHash;  // of the session that authenticated the request
};

}  // namespace qs
