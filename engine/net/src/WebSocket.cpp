#include <utility>  // before Asio (GCC 12, Boost 1.74)

#include "engine/net/WebSocket.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <deque>

#include "Worker.h"
#include "engine/net/Url.h"

namespace qe::net {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

// The owner's side, touched on the poster's thread only: the events, whether
// the owner still wants them, and the state it sees.
struct WebSocket::Shared {
  Events events;
  bool alive = true;
  State state = State::Closed;
  int generation = 0;  // events of an earlier Open() are ignored
};

// The connection, touched on the worker thread only.
struct WebSocket::Session : std::enable_shared_from_this<WebSocket::Session> {
  Session(asio::io_context& ctx, Poster p, std::shared_ptr<Shared> s, int gen)
      : executor(ctx.get_executor()), ws(ctx), poster(std::move(p)), shared(std::move(s)), generation(gen) {}

  const asio::io_context::executor_type executor;  // read from any thread
  websocket::stream<beast::tcp_stream> ws;
  Poster poster;
  std::shared_ptr<Shared> shared;  // only carried back to the owner's thread
  int generation;
  std::deque<std::string> outbox;
  bool open = false, writing = false, closeRequested = false, finished = false;
  websocket::close_reason closeWith;

  // Runs `fn(shared)` on the owner's thread if the owner is still listening.
  template <class Fn>
  void Deliver(Fn fn) {
    poster([s = shared, gen = generation, fn = std::move(fn)]() mutable {
      if (s->alive && s->generation == gen) fn(*s);
    });
  }

  void Finish(int code, std::string reason) {
    if (finished) return;
    finished = true;
    Deliver([code, reason = std::move(reason)](Shared& s) {
      s.state = State::Closed;
      if (s.events.close) s.events.close(code, reason);
    });
  }

  asio::awaitable<void> Run(Url url, Options o) {
    auto self = shared_from_this();
    beast::error_code ec;
    auto with = asio::redirect_error(asio::use_awaitable, ec);
    tcp::resolver resolver(ws.get_executor());
    auto hosts = co_await resolver.async_resolve(url.host, url.port, with);
    if (ec || closeRequested) co_return Fail("cannot resolve " + url.host + ": " + ec.message());
    auto& lowest = beast::get_lowest_layer(ws);
    lowest.expires_after(std::chrono::milliseconds(long(o.connectTimeout * 1000)));
    co_await lowest.async_connect(hosts, with);
    if (ec || closeRequested) co_return Fail("cannot connect to " + url.HostHeader() + ": " + ec.message());
    ws.set_option(websocket::stream_base::decorator([o](websocket::request_type& req) {
      req.set(beast::http::field::user_agent, "quibbly/" QUIBBLY_APP_VERSION);
      for (const auto& [name, value] : o.headers) req.insert(name, value);
      if (!o.subprotocol.empty()) req.set(beast::http::field::sec_websocket_protocol, o.subprotocol);
    }));
    ws.read_message_max(o.maxMessage);
    websocket::response_type answer;
    co_await ws.async_handshake(answer, url.HostHeader(), url.target, with);
    if (ec) co_return Fail("handshake with " + url.HostHeader() + " failed: " + ec.message());
    if (!o.subprotocol.empty() && answer[beast::http::field::sec_websocket_protocol] != o.subprotocol) {
      lowest.close();
      co_return Fail("the server did not accept the protocol " + o.subprotocol);
    }
    lowest.expires_never();
    ws.set_option(websocket::stream_base::timeout::suggested(beast::role_type::client));
    ws.text(true);
    open = true;
    Deliver([](Shared& s) {
      if (s.state == State::Connecting) s.state = State::Open;
      if (s.events.open) s.events.open();
    });
    if (closeRequested) StartClose();
    Pump();
    beast::flat_buffer buffer;
    for (;;) {
      co_await ws.async_read(buffer, with);
      if (ec) break;
      std::string text = beast::buffers_to_string(buffer.data());
      buffer.consume(buffer.size());
      Deliver([text = std::move(text)](Shared& s) {
        if (s.events.message) s.events.message(text);
      });
    }
    open = false;
    // A read pending when our close starts ends as aborted; the close itself
    // reads the server's answer and reports it.
    if (closing && ec == asio::error::operation_aborted) co_return;
    if (ec == websocket::error::closed) {
      co_return Finish(ws.reason().code, std::string(ws.reason().reason.c_str()));
    }
    if (ec == websocket::error::message_too_big) co_return Finish(1009, "message too big");
    Finish(kAbnormal, ec.message());
  }

  // Before the socket opened: a close the owner asked for ends it with the
  // owner's code; anything else is a failed connection.
  void Fail(std::string why) {
    if (closeRequested) Finish(closeWith.code, std::string(closeWith.reason.c_str()));
    else Finish(kAbnormal, std::move(why));
  }

  // Messages go out in order, one write at a time; those queued before a
  // Close() still go out before the closing handshake.
  void Pump() {
    if (!open || writing || closing || outbox.empty()) return;
    writing = true;
    asio::co_spawn(ws.get_executor(), WriteAll(shared_from_this()), [](std::exception_ptr) {});
  }

  asio::awaitable<void> WriteAll(std::shared_ptr<Session> self) {
    beast::error_code ec;
    while (open && !closing && !outbox.empty()) {
      co_await ws.async_write(asio::buffer(outbox.front()), asio::redirect_error(asio::use_awaitable, ec));
      if (ec) break;  // the read loop reports the failure
      outbox.pop_front();
    }
    writing = false;
    if (closeRequested && open) StartClose();
  }

  void StartClose() {
    if (!open || writing) return;  // a write in flight closes when it ends
    asio::co_spawn(ws.get_executor(), CloseNow(shared_from_this()), [](std::exception_ptr) {});
  }

  asio::awaitable<void> CloseNow(std::shared_ptr<Session> self) {
    if (closing) co_return;
    closing = true;
    beast::error_code ec;
    co_await ws.async_close(closeWith, asio::redirect_error(asio::use_awaitable, ec));
    open = false;
    if (ec) {
      beast::get_lowest_layer(ws).close();
      Finish(kAbnormal, "close failed: " + ec.message());
    } else {
      // Servers often answer a close with the code alone: keep our reason then.
      std::string reason(ws.reason().reason.c_str());
      if (reason.empty() && ws.reason().code == closeWith.code) reason = closeWith.reason.c_str();
      Finish(ws.reason().code, reason);
    }
  }

  // Called on the worker for Close(): before the socket opened the connection
  // attempt is cut; afterwards the closing handshake starts.
  void RequestClose(websocket::close_reason why) {
    if (closeRequested || finished) return;
    closeRequested = true;
    closeWith = std::move(why);
    if (open) StartClose();
    else beast::get_lowest_layer(ws).cancel();
  }
  bool closing = false;
};

WebSocket::WebSocket(Poster poster, Events events)
    : poster_(std::move(poster)), shared_(std::make_shared<Shared>()) {
  shared_->events = std::move(events);
}

WebSocket::~WebSocket() {
  shared_->alive = false;
  Close();
}

WebSocket::State WebSocket::state() const { return shared_->state; }

bool WebSocket::Open(const std::string& url, Options options) {
  if (shared_->state != State::Closed) return false;
  std::optional<Url> u = Url::Parse(url);
  if (!u || u->scheme != "ws") return false;
  auto& ctx = Worker::Get().Context();
  shared_->state = State::Connecting;
  auto session = std::make_shared<Session>(ctx, poster_, shared_, ++shared_->generation);
  session_ = session;
  asio::co_spawn(ctx, session->Run(*u, std::move(options)), [session](std::exception_ptr e) {
    if (e) session->Finish(kAbnormal, "connection failed");
  });
  return true;
}

bool WebSocket::Send(std::string text) {
  if (shared_->state != State::Connecting && shared_->state != State::Open) return false;
  auto session = session_.lock();
  if (!session) return false;
  asio::post(session->executor, [session, text = std::move(text)]() mutable {
    session->outbox.push_back(std::move(text));
    session->Pump();
  });
  return true;
}

void WebSocket::Close(int code, std::string reason) {
  if (shared_->state == State::Closed || shared_->state == State::Closing) return;
  shared_->state = State::Closing;
  auto session = session_.lock();
  if (!session) return;
  websocket::close_reason why(static_cast<websocket::close_code>(code), reason);
  asio::post(session->executor, [session, why] { session->RequestClose(why); });
}

}  // namespace qe::net
