/*
 * Answers HTTP and WebSocket requests on the local machine for network tests, with the request
 * path choosing the behaviour: an echo, a given status, a few failures first, no answer or a large
 * body. One thread accepts and gives each connection a thread of its own, which handles a single
 * plain request or stays in the WebSocket loop. The counters and upgrade headers are shared with
 * the test under one mutex. Shutdown has to stop the accepting thread first, then end the
 * connections and join their threads.
 */
#include <utility>  // before Asio (GCC 12, Boost 1.74)

#include "LoopbackServer.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <sstream>

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

struct LoopbackServer::Impl {
  // Handed to the sockets but not run: the calls here block on their own threads.
  asio::io_context ctx;
  tcp::acceptor acceptor{ctx};
  std::thread acceptThread;
  std::mutex mutex;
  std::vector<std::thread> connections;
  // Shared with the serving threads, so the destructor can shut down a socket that a thread is
  // still reading from.
  std::vector<std::shared_ptr<tcp::socket>> sockets;
  std::map<std::string, int> counts;
  std::map<std::string, std::string> upgradeHeaders;
  std::atomic<bool> stopping{false};

  // The result includes the current request, so the first one for a target gets 1.
  int Count(const std::string& target) {
    std::lock_guard lock(mutex);
    return ++counts[target];
  }

  void Serve(std::shared_ptr<tcp::socket> sock) {
    beast::error_code ec;
    beast::flat_buffer buf;
    for (;;) {
      http::request<http::string_body> req;
      http::read(*sock, buf, req, ec);
      if (ec) return;
      std::string target(req.target());
      int seen = Count(target);
      if (websocket::is_upgrade(req) && target == "/ws") return Echo(std::move(sock), std::move(req));
      http::response<http::string_body> res{http::status::ok, 11};
      // Tells the client not to reuse the connection, since one plain request is answered on each.
      res.keep_alive(false);
      if (target == "/echo") {
        res.body() = std::string(req.method_string()) + " " + target + "\n" + req.body();
        if (req.count("X-Test")) res.set("X-Test", req["X-Test"]);
      } else if (target.rfind("/status/", 0) == 0) {
        res.result(std::stoi(target.substr(8)));
        res.body() = "{}";
      } else if (target.rfind("/flaky/", 0) == 0) {
        // For /flaky/2 the first and second requests get 503 and busy, the third gets 200 and ok.
        // Counting goes by the full path, so /flaky/3 has a count of its own.
        if (seen <= std::stoi(target.substr(7))) res.result(503);
        res.body() = seen <= std::stoi(target.substr(7)) ? "busy" : "ok";
      } else if (target == "/silent") {
        while (!stopping) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Reached once the destructor sets stopping; the request ends without a response, and the
        // 10 ms polling keeps the join short.
        return;
      } else if (target.rfind("/big/", 0) == 0) {
        res.body() = std::string(std::stoul(target.substr(5)), 'x');
      } else {
        res.result(http::status::not_found);
      }
      // Sets the length header from the body, so it has to come after the body is filled in.
      res.prepare_payload();
      http::write(*sock, res, ec);
      return;
    }
  }

  void Echo(std::shared_ptr<tcp::socket> sock, http::request<http::string_body> req) {
    {
      std::lock_guard lock(mutex);
      for (const auto& f : req) upgradeHeaders[std::string(f.name_string())] = std::string(f.value());
    }
    std::string offered(req[http::field::sec_websocket_protocol]);
    // The stream only refers to the socket, which the sock parameter keeps alive until Echo
    // returns.
    websocket::stream<tcp::socket&> ws(*sock);
    ws.set_option(websocket::stream_base::decorator([offered](websocket::response_type& res) {
      if (!offered.empty()) res.set(http::field::sec_websocket_protocol, offered);
    }));
    beast::error_code ec;
    // Serve has already read the upgrade request off the socket, so it is passed in here instead
    // of being read again.
    ws.accept(req, ec);
    if (ec) return;
    for (;;) {
      beast::flat_buffer buf;
      ws.read(buf, ec);
      if (ec) return;
      std::string text = beast::buffers_to_string(buf.data());
      ws.text(true);
      // For example, the text "close 4001 going away" closes with code 4001 and the reason "going
      // away".
      if (text.rfind("close ", 0) == 0) {
        std::istringstream in(text.substr(6));
        int code = 1000;
        in >> code;
        std::string reason;
        std::getline(in >> std::ws, reason);
        ws.close(websocket::close_reason(static_cast<websocket::close_code>(code), reason), ec);
        // Drain until the client's answer to the close arrives.
        for (;;) {
          beast::flat_buffer rest;
          ws.read(rest, ec);
          if (ec) return;
        }
      }
      if (text.rfind("burst ", 0) == 0) {
        int n = std::stoi(text.substr(6));
        // "burst 3" sends 0, 1 and 2 as separate messages. A write error stops the loop early.
        for (int i = 0; i < n && !ec; ++i) ws.write(asio::buffer(std::to_string(i)), ec);
        continue;
      }
      if (text == "proto") text = offered;
      ws.write(asio::buffer(text), ec);
      if (ec) return;
    }
  }
};

LoopbackServer::LoopbackServer() : impl_(std::make_unique<Impl>()) {
  // Port 0 lets the system pick a free port, which is read back after binding, so several servers
  // can run side by side.
  tcp::endpoint ep(asio::ip::make_address("127.0.0.1"), 0);
  impl_->acceptor.open(ep.protocol());
  impl_->acceptor.set_option(asio::socket_base::reuse_address(true));
  impl_->acceptor.bind(ep);
  impl_->acceptor.listen();
  port_ = impl_->acceptor.local_endpoint().port();
  impl_->acceptThread = std::thread([this] {
    for (;;) {
      auto sock = std::make_shared<tcp::socket>(impl_->ctx);
      beast::error_code ec;
      impl_->acceptor.accept(*sock, ec);
      if (ec || impl_->stopping) return;
      // The socket and its thread are added under the lock, because the destructor walks the
      // sockets under the same lock.
      std::lock_guard lock(impl_->mutex);
      impl_->sockets.push_back(sock);
      impl_->connections.emplace_back([this, sock] { impl_->Serve(sock); });
    }
  });
}

LoopbackServer::~LoopbackServer() {
  // Set before the wake-up connection below, so the accepting thread sees it when accept returns
  // and leaves its loop.
  impl_->stopping = true;
  beast::error_code ec;
  // Wake the acceptor with one last connection, then close everything.
  tcp::socket poke(impl_->ctx);
  poke.connect(impl_->acceptor.local_endpoint(), ec);
  // After this join no socket or thread is added any more, so the lists below are complete.
  impl_->acceptThread.join();
  impl_->acceptor.close(ec);
  {
    std::lock_guard lock(impl_->mutex);
    // A shutdown makes a blocked read fail, which brings Serve or Echo to its return.
    for (auto& s : impl_->sockets) s->shutdown(tcp::socket::shutdown_both, ec);
  }
  // Joined without the lock, since a connection thread may still need the mutex to count a request
  // before it can finish.
  for (auto& t : impl_->connections) t.join();
}

int LoopbackServer::Requests(const std::string& path) {
  std::lock_guard lock(impl_->mutex);
  // A path that was not requested gives 0, and the lookup adds an entry for it, so this needs the
  // lock as a write does.
  return impl_->counts[path];
}

std::string LoopbackServer::LastUpgradeHeader(const std::string& name) {
  std::lock_guard lock(impl_->mutex);
  // Header names are matched without regard to case, as HTTP treats them. With no match the result
  // is an empty string.
  for (auto& [k, v] : impl_->upgradeHeaders)
    if (strcasecmp(k.c_str(), name.c_str()) == 0) return v;
  return {};
}
