#pragma once
// One persistent HTTP/1.1 connection to a loopback port, reopened after an
// error. Blocking; one per load worker thread.
#include <utility>  // before Asio: GCC 12 + Boost 1.74
#include <boost/asio/io_context.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/core/flat_buffer.hpp>

#include <optional>
#include <string>

class KeepAliveClient {
 public:
  explicit KeepAliveClient(uint16_t port) : port_(port) {}
  // The status of a POST of `body` with a bearer token; 0 on a transport error.
  int post(const std::string& target, const std::string& body, const std::string& token);

 private:
  bool connect();

  uint16_t port_;
  boost::asio::io_context io_;
  std::optional<boost::beast::tcp_stream> stream_;
  boost::beast::flat_buffer buffer_;
};
