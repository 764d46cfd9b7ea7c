/*
 * Carries one client socket through a loop: read a header, take the body limit from its route,
 * read the body, run the handler, write the answer, then start over while the connection is kept
 * alive. Pending reads, writes and replies hold a shared_ptr to the connection and so keep it
 * alive; the read timer holds only a weak one. busy_ marks the time from a complete header to the
 * end of its answer. Once closed_ is set, later calls to send and close do nothing.
 */
#include "server/HttpConnection.h"

#include "server/HttpServer.h"
#include "server/ServerContext.h"
#include "server/protocol/QueryString.h"

#include <boost/beast/websocket/rfc6455.hpp>

#include <array>
#include <cctype>

namespace qs {

namespace beast = boost::beast;
namespace http = beast::http;
namespace asio = boost::asio;

HttpConnection::HttpConnection(asio::ip::tcp::socket socket, ServerContext& ctx, HttpServer& server)
    : stream_(std::move(socket)), readTimer_(stream_.get_executor()), ctx_(ctx), server_(server) {
  beast::error_code ec;
  const auto endpoint = stream_.socket().remote_endpoint(ec);
  if (!ec) {
    remote_ = endpoint.address().to_string();
    loopback_ = endpoint.address().is_loopback() ||
                (endpoint.address().is_v6() && endpoint.address().to_v6().is_v4_mapped() &&
                 asio::ip::make_address_v4(asio::ip::v4_mapped, endpoint.address().to_v6()).is_loopback());
  }
  ctx_.metrics.connectionOpened();
}

// Pairs with connectionOpened in the constructor. HttpServer::drain waits for this count to reach
// zero, so it also waits for a connection that only a pending reply keeps alive.
HttpConnection::~HttpConnection() { ctx_.metrics.connectionClosed(); }

void HttpConnection::start() {
  ctx_.touch();
  readHeader();
}

void HttpConnection::readHeader() {
  if (server_.draining()) return close();
  // A Beast parser handles a single message, so each request gets a new one. buffer_ is kept,
  // because it may already hold the start of the next request.
  parser_.emplace();
  parser_->header_limit(kHeaderLimit);
  // The route's own limit is applied once the header names the route.
  parser_->body_limit(RouteTable::kLargestBodyLimit);
  stream_.expires_never();  // the write timeout of the last answer
  armReadTimer();
  http::async_read_header(stream_, buffer_, *parser_,
                          [self = shared_from_this()](beast::error_code ec, size_t) { self->onHeader(ec); });
}

// One deadline covers header and body together: it is set here once per request and lifted in
// dispatch. On expiry only the pending read is cancelled and the socket stays open, so onReadError
// can still send a 408; the stream's own timeout would close the socket. A cancelled or re-armed
// timer arrives with an error and is ignored.
void HttpConnection::armReadTimer() {
  timedOut_ = false;
  readTimer_.expires_after(kReadTimeout);
  readTimer_.async_wait([weak = weak_from_this()](beast::error_code ec) {
    auto self = weak.lock();
    if (ec || !self) return;
    self->timedOut_ = true;
    beast::error_code ignored;
    self->stream_.socket().cancel(ignored);
  });
}

void HttpConnection::onHeader(beast::error_code ec) {
  if (ec) return onReadError(ec);
  // From here on closeIfIdle leaves the connection alone, so a drain does not cut off a request
  // that has begun.
  busy_ = true;
  ctx_.touch();
  auto& req = parser_->get();
  version_ = req.version();
  keepAlive_ = req.keep_alive();
  const RequestTarget target = parseTarget(std::string_view(req.target().data(), req.target().size()));

  if (beast::websocket::is_upgrade(req)) {
    if (const UpgradeHook* hook = ctx_.upgrades.find(target.path)) {
      // The timer is stopped first, since its handler would act on a stream that has been moved
      // away.
      readTimer_.cancel();
      closed_ = true;  // the stream now belongs to the hook
      (*hook)(std::move(stream_), parser_->release(), loopback_);
      return;
    }
  }
  Router<RouteEntry>::Match match;
  // An unknown route or a wrong method keeps this default; dispatch answers it with 404 or 405
  // once the body is in.
  size_t limit = RouteTable::kDefaultBodyLimit;
  if (ctx_.routes.find(std::string_view(req.method_string().data(), req.method_string().size()), target.path,
                       match) == Router<RouteEntry>::Outcome::Found)
    limit = match.handler->bodyLimit;
  // A declared length above the limit is refused before the body is read. A chunked body declares
  // no length, so the parser's own limit stops it while it arrives.
  if (const auto length = parser_->content_length(); length && *length > limit)
    return send(HttpResponse::error(413, "body_too_large", "the request body is too large"), true);
  parser_->body_limit(limit);
  if (parser_->is_done()) return dispatch();
  http::async_read(stream_, buffer_, *parser_,
                   [self = shared_from_this()](beast::error_code ec, size_t) { self->onBody(ec); });
}

void HttpConnection::onBody(beast::error_code ec) {
  if (ec) return onReadError(ec);
  dispatch();
}

void HttpConnection::onReadError(beast::error_code ec) {
  // Tells a slow request from an idle connection: a timeout with no byte received closes silently,
  // while one after the first bytes gets a 408.
  const bool started = busy_ || parser_->got_some() || buffer_.size() > 0;
  if (timedOut_ && started)
    return send(HttpResponse::error(408, "request_timeout", "the request took too long to arrive"), true);
  if (ec == http::error::header_limit)
    return send(HttpResponse::error(431, "header_too_large", "the request header is larger than 8 KB"), true);
  if (ec == http::error::body_limit)
    return send(HttpResponse::error(413, "body_too_large", "the request body is too large"), true);
  // Errors in the parser's category mean malformed input. end_of_stream and partial_message belong
  // to it too, but they mean the client stopped sending, so they fall through to close without an
  // answer.
  if (ec.category() == beast::error_code(http::error::header_limit).category() && ec != http::error::end_of_stream &&
      ec != http::error::partial_message)
    return send(HttpResponse::error(400, "bad_request", "malformed HTTP request"), true);
  close();
}

void HttpConnection::dispatch() {
  readTimer_.cancel();
  auto req = parser_->release();
  auto request = std::make_shared<HttpRequest>();
  request->method = std::string(req.method_string());
  request->target = std::string(req.target());
  RequestTarget target = parseTarget(request->target);
  request->path = std::move(target.path);
  request->query = std::move(target.query);
  for (const auto& field : req) {
    std::string name(field.name_string());
    // The cast to unsigned char matters: tolower is undefined for negative values, which a plain
    // char can hold for bytes above 127.
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    request->headers.emplace(std::move(name), std::string(field.value()));
  }
  request->body = std::move(req.body());
  request->remoteAddress = remote_;
  request->fromLoopback = loopback_;

  const auto started = std::chrono::steady_clock::now();
  // Fixed labels such as "invalid" and "unmatched" keep client-chosen paths out of the metrics,
  // where each new route label would add another series.
  if (!target.valid) {
    return finish(HttpResponse::error(400, "bad_request", "malformed request target"), "invalid", started);
  }
  Router<RouteEntry>::Match match;
  switch (ctx_.routes.find(request->method, request->path, match)) {
    case Router<RouteEntry>::Outcome::NotFound:
      return finish(HttpResponse::error(404, "not_found", "no such route"), "unmatched", started);
    case Router<RouteEntry>::Outcome::MethodNotAllowed:
      return finish(HttpResponse::error(405, "method_not_allowed", "method not allowed on this route"), match.pattern,
                    started);
    case Router<RouteEntry>::Outcome::Found: break;
  }
  request->params = std::move(match.params);
  // Built before the request is moved into the handler, because the reply and the catch block
  // still need it.
  std::string route = request->method + " " + match.pattern;
  auto self = shared_from_this();
  // A handler may answer from another thread; the post brings finish back to the connection's
  // executor, where the stream is used. It also keeps finish from running inside a handler that
  // replies before it returns.
  Reply reply = [self, route, started](HttpResponse response) {
    asio::post(self->executor(), [self, route, started, response = std::move(response)]() mutable {
      self->finish(std::move(response), route, started);
    });
  };
  try {
    match.handler->handler(std::move(request), std::move(reply));
  } catch (const std::exception&) {
    finish(HttpResponse::error(500, "internal", "the request failed"), route, started);
  }
}

void HttpConnection::finish(HttpResponse response, const std::string& route,
                            std::chrono::steady_clock::time_point started) {
  ctx_.metrics.observeRequest(route, response.status,
                              std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
  send(std::move(response), !keepAlive_ || server_.draining());
}

void HttpConnection::send(HttpResponse response, bool closeAfter) {
  if (closed_) return;
  auto res = std::make_shared<http::response<http::string_body>>(static_cast<http::status>(response.status), version_);
  res->set(http::field::server, "quibbly-server");
  res->set(http::field::content_type, response.contentType);
  res->set(http::field::cache_control, "no-store");
  // These come after the defaults, so a handler's own Cache-Control replaces no-store.
  // prepare_payload has to follow the body, since it derives Content-Length from it.
  for (auto& [name, value] : response.headers) res->set(name, value);
  res->body() = std::move(response.body);
  res->keep_alive(!closeAfter);
  res->prepare_payload();
  // A client that stops reading makes the write fail after this time, which leads to close. res is
  // captured by the handler because async_write only refers to the message.
  stream_.expires_after(kReadTimeout);
  http::async_write(stream_, *res, [self = shared_from_this(), res, closeAfter](beast::error_code ec, size_t) {
    self->busy_ = false;
    self->ctx_.touch();
    if (ec || closeAfter) return self->close();
    self->readHeader();
  });
}

// HttpServer::drain calls this on the connection's own worker thread, so busy_ is read without a
// lock.
void HttpConnection::closeIfIdle() {
  if (!busy_) close();
}

void HttpConnection::close() {
  if (closed_) return;
  closed_ = true;
  beast::error_code ec;
  stream_.socket().shutdown(asio::ip::tcp::socket::shutdown_send, ec);
  readTimer_.cancel();
  if (server_.draining()) {  // shutting down: no time to linger
    stream_.socket().close(ec);
    return;
  }
  // Read what the client still sends (a refused body) before closing: closing
  // with unread data resets the connection, and the client could lose the answer.
  stream_.expires_after(std::chrono::seconds(1));
  discard();
}

// The one-second deadline set in close is not renewed between reads, so a client that keeps
// sending cannot prolong the linger.
void HttpConnection::discard() {
  auto scratch = std::make_shared<std::array<char, 4096>>();
  stream_.async_read_some(asio::buffer(*scratch), [self = shared_from_this(), scratch](beast::error_code ec, size_t) {
    if (!ec && !self->server_.stopped()) return self->discard();
    beast::error_code ignored;
    self->stream_.socket().close(ignored);
  });
}

}  // namespace qs
