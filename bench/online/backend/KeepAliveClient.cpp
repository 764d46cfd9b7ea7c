/*
 * Sends blocking POSTs over one reused socket: post() connects through connect() when stream_ is
 * empty, writes the request, reads the reply through buffer_, and keeps or drops stream_ for the
 * next call. Nothing here locks, so calls on one object must not overlap.
 */
#include "KeepAliveClient.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/http.hpp>

#include <chrono>

namespace http = boost::beast::http;

bool KeepAliveClient::connect() {
  stream_.emplace(io_);
  // Bytes left over from a broken reply would otherwise be parsed as the start of the next
  // connection's first response.
  buffer_.clear();
  boost::beast::error_code ec;
  stream_->socket().connect({boost::asio::ip::make_address("127.0.0.1"), port_}, ec);
  if (ec) {
    stream_.reset();
    return false;
  }
  stream_->socket().set_option(boost::asio::ip::tcp::no_delay(true), ec);
  return true;
}

int KeepAliveClient::post(const std::string& target, const std::string& body, const std::string& token) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    // A refused connect ends the call at once; the second attempt is for failures while writing or
    // reading.
    if (!stream_ && !connect()) return 0;
    http::request<http::string_body> req(http::verb::post, target, 11);
    req.set(http::field::host, "127.0.0.1");
    req.set(http::field::content_type, "application/json");
    req.set(http::field::authorization, "Bearer " + token);
    req.body() = body;
    req.prepare_payload();
    boost::beast::error_code ec;
    stream_->expires_after(std::chrono::seconds(30));
    http::write(*stream_, req, ec);
    http::response<http::string_body> res;
    if (!ec) http::read(*stream_, buffer_, res, ec);
    if (!ec) {
      if (!res.keep_alive()) stream_.reset();
      return static_cast<int>(res.result_int());
    }
    // A kept-alive connection the server closed meanwhile: one fresh try.
    // Wallet operations carry an opId, so a resend is safe.
    stream_.reset();
  }
  return 0;
}
