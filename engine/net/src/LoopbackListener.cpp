#include <utility>  // before Asio (GCC 12, Boost 1.74)

#include "engine/net/LoopbackListener.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <atomic>
#include <chrono>
#include <mutex>

#include "Worker.h"

namespace qe::net {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

struct LoopbackListener::State : std::enable_shared_from_this<LoopbackListener::State> {
  Poster poster;
  std::string html;
  OnRequest onRequest;
  std::unique_ptr<tcp::acceptor> acceptor;
  std::atomic<bool> stopped{false};

  void Accept() {
    acceptor->async_accept([self = shared_from_this()](beast::error_code ec, tcp::socket socket) {
      if (ec || self->stopped) return;
      self->Serve(std::make_shared<beast::tcp_stream>(std::move(socket)));
      // Accepting again at once, not when Serve's reads and writes end, keeps a slow connection
      // from holding up the next.
      self->Accept();
    });
  }

  // One request per connection, read within 10 s; the page, then close.
  void Serve(std::shared_ptr<beast::tcp_stream> stream) {
    auto buffer = std::make_shared<beast::flat_buffer>();
    auto req = std::make_shared<http::request<http::string_body>>();
    stream->expires_after(std::chrono::seconds(10));
    http::async_read(*stream, *buffer, *req, [self = shared_from_this(), stream, buffer, req](beast::error_code ec, size_t) {
      if (ec || self->stopped) return;
      auto res = std::make_shared<http::response<http::string_body>>(http::status::ok, 11);
      res->set(http::field::content_type, "text/html; charset=utf-8");
      res->set(http::field::cache_control, "no-store");
      res->body() = self->html;
      res->prepare_payload();
      const std::string target(req->target());
      // Other methods get the page but no callback. The posted task checks the flag again, because
      // Stop may run while it is queued.
      if (req->method() == http::verb::get && !self->stopped)
        self->poster([self, target] {
          if (!self->stopped) self->onRequest(target);
        });
      http::async_write(*stream, *res, [stream, res](beast::error_code, size_t) {
        beast::error_code ignored;
        stream->socket().shutdown(tcp::socket::shutdown_both, ignored);
      });
    });
  }
};

LoopbackListener::LoopbackListener(Poster poster, std::string answerHtml, OnRequest onRequest)
    : state_(std::make_shared<State>()) {
  state_->poster = std::move(poster);
  state_->html = std::move(answerHtml);
  state_->onRequest = std::move(onRequest);
}

LoopbackListener::~LoopbackListener() { Stop(); }

uint16_t LoopbackListener::Start() {
  asio::io_context& io = Worker::Get().Context();
  beast::error_code ec;
  auto acceptor = std::make_unique<tcp::acceptor>(io);
  // Port 0 lets the system choose a free port, read back below with local_endpoint.
  const tcp::endpoint at(asio::ip::make_address("127.0.0.1"), 0);
  acceptor->open(at.protocol(), ec);
  if (!ec) acceptor->bind(at, ec);
  if (!ec) acceptor->listen(8, ec);
  if (ec) return 0;
  port_ = acceptor->local_endpoint(ec).port();
  state_->acceptor = std::move(acceptor);
  // Posted so that accepting starts on the loop's own thread.
  asio::post(io, [s = state_] { s->Accept(); });
  return port_;
}

void LoopbackListener::Stop() {
  // Only the first call goes on, so the destructor may follow an explicit Stop.
  if (state_->stopped.exchange(true)) return;
  if (!state_->acceptor) return;
  if (!Worker::Get().Running()) {
    // The loop is gone with its sockets' service: the acceptor must not be
    // closed through it any more.
    (void)state_->acceptor.release();
    return;
  }
  // Closing ends the pending accept with an error, and its handler then lets go of State.
  asio::post(Worker::Get().Context(), [s = state_] {
    beast::error_code ec;
    s->acceptor->close(ec);
  });
}

}  // namespace qe::net
