#pragma once
// WebSocket upgrades are handed over by path: a module (the room service on
// "/rooms") registers a hook that takes the TCP stream and the upgrade request
// from the HTTP connection. A path without a hook is answered by its ordinary
// HTTP route.
#include <utility>  // before Asio: GCC 12 + Boost 1.74
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>

#include <functional>
#include <map>
#include <string>

namespace qs {

using UpgradeRequest = boost::beast::http::request<boost::beast::http::string_body>;
// Runs on the connection's I/O thread; `remoteLoopback` tells whether the peer is on this machine.
using UpgradeHook = std::function<void(boost::beast::tcp_stream stream, UpgradeRequest request, bool remoteLoopback)>;

class UpgradeHooks {
 public:
  void set(std::string path, UpgradeHook hook) { hooks_[std::move(path)] = std::move(hook); }
  const UpgradeHook* find(std::string_view path) const {
    auto it = hooks_.find(path);
    return it == hooks_.end() ? nullptr : &it->second;
  }

 private:
  std::map<std::string, UpgradeHook, std::less<>> hooks_;
};

}  // namespace qs
