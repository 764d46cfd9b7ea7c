/*
 * Turns the queries and JSON bodies of game service calls into checked values. Bad input leaves as
 * an ApiError, with 400 for a body that is not a JSON object and 422 for a field out of its rules,
 * so a returned value is within range.
 */
#include "server/protocol/GameServicesBodies.h"

#include "server/protocol/ApiError.h"
#include "server/protocol/JsonBody.h"

#include <algorithm>

namespace qs {
namespace {

using nlohmann::json;

// Lets a call come without a body; parseJsonObject() alone would refuse empty text.
json objectOrEmpty(std::string_view body) { return body.empty() ? json::object() : parseJsonObject(body); }

// 1..100 written as plain decimal digits: "+5", " 5" and "5abc" are no limit.
int limitOf(const QueryParams& query) {
  auto it = query.find("limit");
  if (it == query.end()) return 25;
  const std::string& text = it->second;
  // Three digits at most keep stoi from overflowing. Any other text becomes 0, which the range
  // check refuses; "007" passes as 7.
  const bool digits = !text.empty() && text.size() <= 3 &&
                      std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  const int limit = digits ? std::stoi(text) : 0;
  if (limit < 1 || limit > 100) throw ApiError(422, "bad_field", "limit must be 1..100");
  return limit;
}

}  // namespace

BoardListing parseBoardListing(const QueryParams& query) {
  BoardListing out;
  out.limit = limitOf(query);
  auto view = query.find("view");
  // An explicit view wins; without one, the mere presence of "around" selects that view, whatever
  // its value.
  out.view = view != query.end() ? view->second : query.count("around") ? "around" : "top";
  if (out.view != "top" && out.view != "around" && out.view != "friends")
    throw ApiError(422, "bad_field", "view must be top, around or friends");
  return out;
}

std::optional<std::string> parseGsSignIn(std::string_view body) {
  return optionalString(objectOrEmpty(body), "deviceSession", 256);
}

// A score written as 3.0 is refused, because the JSON parser holds it as a float.
int64_t parseScoreReport(std::string_view body) {
  const json doc = parseJsonObject(body);
  auto it = doc.find("score");
  // Numbers past the signed range parse as unsigned: no score either.
  const bool whole = it != doc.end() && (it->is_number_unsigned() ? it->get<uint64_t>() <= uint64_t(INT64_MAX)
                                                                  : it->is_number_integer() && it->get<int64_t>() >= 0);
  if (!whole) throw ApiError(422, "bad_field", "score must be a whole number of at least 0");
  return it->get<int64_t>();
}

double parseProgressReport(std::string_view body) {
  const json doc = objectOrEmpty(body);
  auto it = doc.find("percent");
  // A report without a percent counts as complete, but an explicit null is not a number and is
  // refused below.
  if (it == doc.end()) return 100;
  if (!it->is_number() || it->get<double>() < 0 || it->get<double>() > 100)
    throw ApiError(422, "bad_field", "percent must be 0..100");
  return it->get<double>();
}

}  // namespace qs
