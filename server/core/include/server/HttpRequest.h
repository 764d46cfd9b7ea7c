#pragma once
// A complete HTTP request as handlers see it, detached from the connection so
// it can travel to a database worker.
#include "server/protocol/Router.h"

#include <map>
#include <optional>
#include <string>

namespace qs {

struct HttpRequest {
  std::string method;
  std::string target;  // as sent, with the query
  std::string path;    // decoded, without the query
  std::map<std::string, std::string, std::less<>> query;
  RouteParams params;  // the route's {name} segments
  std::map<std::string, std::string, std::less<>> headers;  // names in lower case
  std::string body;
  std::string remoteAddress;
  bool fromLoopback = false;

  std::optional<std::string> header(std::string_view lowerName) const {
    auto it = headers.find(lowerName);
    if (it == headers.end()) return std::nullopt;
    return it->second;
  }
  std::optional<std::string> queryValue(std::string_view name) const {
    auto it = query.find(name);
    if (it == query.end()) return std::nullopt;
    return it->second;
  }
};

}  // namespace qs
