// A raw request as the server reads it: Beast's parser with the server's header
// and body limits, then the target split into path and query, the router over
// routes shaped like the server's (literal segments, {params}, one path under
// several methods) and the bearer token of the Authorization header. Never a
// crash or a throw; a route found matches its pattern segment by segment.
#include <utility>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "server/protocol/BearerToken.h"
#include "server/protocol/QueryString.h"
#include "server/protocol/Router.h"

namespace {

namespace http = boost::beast::http;

const qs::Router<int>& Routes() {
  static const qs::Router<int> router = [] {
    qs::Router<int> r;
    int n = 0;
    for (auto [method, pattern] : std::initializer_list<std::pair<const char*, const char*>>{
             {"POST", "/v1/auth/social"},           {"POST", "/v1/auth/device"},
             {"POST", "/v1/auth/logout"},           {"GET", "/v1/userdata"},
             {"POST", "/v1/userdata"},              {"GET", "/v1/inventory"},
             {"POST", "/v1/wallet/{currency}/add"}, {"POST", "/v1/wallet/{currency}/subtract"},
             {"POST", "/v1/wallet/{currency}/reconcile"}, {"POST", "/social/v1/oauth/token"},
             {"GET", "/social/v1/picture/{id}"},    {"GET", "/gs/v1/leaderboards/{id}/me"},
             {"GET", "/gs/v1/leaderboards/{id}"},   {"POST", "/gs/v1/leaderboards/{id}"},
             {"GET", "/healthz"},                   {"GET", "/metrics"},
             {"GET", "/rooms"}})
      r.add(method, pattern, ++n);
    return r;
  }();
  return router;
}

void CheckMatch(std::string_view path, const qs::Router<int>::Match& m) {
  if (!m.handler) std::abort();
  // Every {param} took one non-empty segment without a slash.
  for (const auto& [name, value] : m.params)
    if (value.empty() || value.find('/') != std::string::npos || name.empty()) std::abort();
  size_t slashes = 0;
  for (char c : path) slashes += c == '/';
  size_t patternSlashes = 0;
  for (char c : m.pattern) patternSlashes += c == '/';
  if (slashes != patternSlashes) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  http::request_parser<http::string_body> parser;
  parser.header_limit(8 * 1024);
  parser.body_limit(64 * 1024);
  parser.eager(true);
  boost::beast::error_code ec;
  parser.put(boost::asio::buffer(data, size), ec);
  if (ec || !parser.is_header_done()) return 0;
  const auto& req = parser.get();
  const qs::RequestTarget target = qs::parseTarget(std::string_view(req.target().data(), req.target().size()));
  qs::Router<int>::Match match;
  const std::string method(req.method_string());
  if (Routes().find(method, target.path, match) == qs::Router<int>::Outcome::Found) CheckMatch(target.path, match);
  if (auto auth = req.find(http::field::authorization); auth != req.end()) {
    if (auto token = qs::parseBearer(std::string_view(auth->value().data(), auth->value().size())))
      if (!qs::wellFormedToken(*token)) std::abort();
  }
  return 0;
}
