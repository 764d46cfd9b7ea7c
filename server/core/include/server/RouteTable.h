#pragma once
// The HTTP routes of every module. Each module adds its own in its own file
// (AuthRoutes, WalletRoutes, …) at start-up, before the listeners run; the
// table is read-only afterwards.
#include "server/HttpRequest.h"
#include "server/HttpResponse.h"
#include "server/protocol/Router.h"

#include <memory>

namespace qs {

using HttpHandler = std::function<void(std::shared_ptr<HttpRequest> request, Reply reply)>;

struct RouteEntry {
  HttpHandler handler;
  size_t bodyLimit;
};

class RouteTable {
 public:
  static constexpr size_t kDefaultBodyLimit = 64 * 1024;
  static constexpr size_t kLargestBodyLimit = 8 * 1024 * 1024;

  void add(std::string method, std::string pattern, HttpHandler handler, size_t bodyLimit = kDefaultBodyLimit) {
    router_.add(std::move(method), std::move(pattern), RouteEntry{std::move(handler), bodyLimit});
  }
  Router<RouteEntry>::Outcome find(std::string_view method, std::string_view path,
                                   Router<RouteEntry>::Match& out) const {
    return router_.find(method, path, out);
  }

 private:
  Router<RouteEntry> router_;
};

}  // namespace qs
