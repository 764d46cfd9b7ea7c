#pragma once
// The game services' request parameters and bodies (/gs/v1), checked before
// any database work. Each reader throws ApiError (400 for a body that is not a
// JSON object, 422 naming the field) and returns only well-formed values.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "server/protocol/QueryString.h"

namespace qs {

// GET /gs/v1/leaderboards/{board}?view=top|around|friends&limit=N
struct BoardListing {
  std::string view;  // "top", "around" or "friends"
  int limit = 25;    // 1..100
};
// Without a view: "around" when ?around is given, else "top". The limit is
// 1..3 decimal digits with a value of 1..100, 25 when absent.
BoardListing parseBoardListing(const QueryParams& query);

// POST /gs/v1/signin {deviceSession?}: the guest session a social player
// played under (at most 256 bytes), when given; an empty body is no session.
std::optional<std::string> parseGsSignIn(std::string_view body);

// POST /gs/v1/leaderboards/{board} {score}: a whole number of at least 0.
int64_t parseScoreReport(std::string_view body);

// POST /gs/v1/achievements/{id}/progress {percent?}: 0..100, 100 when absent
// (an empty body is a completed achievement).
double parseProgressReport(std::string_view body);

}  // namespace qs
