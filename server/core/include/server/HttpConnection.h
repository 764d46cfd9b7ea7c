#pragma once
// One client connection: reads requests with the limits (header 8 KB, the
// route's body limit, 10 s to read a request), hands complete ones to their
// route, and writes answers in order. A WebSocket upgrade on a hooked path
// leaves with its stream. Lives on one I/O thread; answers from database
// workers are posted back to it.
#include <utility>  // before Asio: GCC 12 + Boost 1.74
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/asio/steady_timer.hpp>

#include "server/HttpResponse.h"

#include <chrono>
#include <memory>
#include <optional>

namespace qs {

class ServerContext;
class HttpServer;

class HttpConnection : public std::enable_shared_from_this<HttpConnection> {
 public:
  static constexpr size_t kHeaderLimit = 8 * 1024;
  static constexpr std::chrono::seconds kReadTimeout{10};

  HttpConnection(boost::asio::ip::tcp::socket socket, ServerContext& ctx, HttpServer& server);
  ~HttpConnection();
  void start();
  // Closes the connection if no request is in progress (server shutdown);
  // otherwise it closes after the answer. Call on the connection's thread.
  void closeIfIdle();
  boost::asio::any_io_executor executor() { return stream_.get_executor(); }

 private:
  void readHeader();
  void onHeader(boost::beast::error_code ec);
  void onBody(boost::beast::error_code ec);
  void dispatch();
  void onReadError(boost::beast::error_code ec);
  void send(HttpResponse response, bool close);
  void finish(HttpResponse response, const std::string& route, std::chrono::steady_clock::time_point started);
  void close();
  void discard();
  // The request read timeout. Beast's own stream timeout closes the socket,
  // which would leave no way to send the 408; this one only cancels the read.
  void armReadTimer();

  boost::beast::tcp_stream stream_;
  boost::beast::flat_buffer buffer_;
  boost::asio::steady_timer readTimer_;
  bool timedOut_ = false;
  std::optional<boost::beast::http::request_parser<boost::beast::http::string_body>> parser_;
  ServerContext& ctx_;
  HttpServer& server_;
  std::string remote_;
  bool loopback_ = false;
  bool busy_ = false;      // a request is being handled or answered
  bool keepAlive_ = true;
  bool closed_ = false;
  unsigned version_ = 11;
};

}  // namespace qs
