// The game services' request readers (/gs/v1) on any bytes: a listing's query
// parameters, the sign-in, score and achievement progress bodies. Each gives a
// value that keeps the route's rules or an ApiError with a client status
// (whose error body serialises), never another exception or a crash.
//
// Input: the first byte picks the reader; the rest is the query string (for
// the listing, as it follows the '?') or the body.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "ReaderInput.h"
#include "server/protocol/ApiError.h"
#include "server/protocol/GameServicesBodies.h"
#include "server/protocol/QueryString.h"

namespace {

void Listing(std::string_view query) {
  const qs::RequestTarget target = qs::parseTarget("/gs/v1/leaderboards/b?" + std::string(query));
  if (!target.valid) return;  // the HTTP layer answers 400 before any route
  const qs::BoardListing l = qs::parseBoardListing(target.query);
  if (l.limit < 1 || l.limit > 100) std::abort();
  if (l.view != "top" && l.view != "around" && l.view != "friends") std::abort();
  // A limit that was given is written as its own decimal digits.
  if (auto it = target.query.find("limit"); it != target.query.end() && it->second.find_first_not_of("0123456789") != std::string::npos)
    std::abort();
  if (auto it = target.query.find("limit"); it != target.query.end() && std::stoi(it->second) != l.limit) std::abort();
}

void Read(uint8_t which, std::string_view body) {
  switch (which % 4) {
    case 0: return Listing(body);
    case 1: {
      const auto session = qs::parseGsSignIn(body);
      if (session && session->size() > 256) std::abort();
      return;
    }
    case 2:
      if (qs::parseScoreReport(body) < 0) std::abort();
      return;
    case 3: {
      const double percent = qs::parseProgressReport(body);
      if (!(percent >= 0 && percent <= 100)) std::abort();
      return;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return RunReader(data, size, Read); }
