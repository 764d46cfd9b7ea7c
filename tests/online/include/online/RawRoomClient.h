#pragma once
// A room-service client speaking the WebSocket protocol by hand, for tests
// that play a match without a game: connect with a bearer token, send JSON,
// wait for a message of a given type.
#include <utility>  // before Asio: GCC 12 + Boost 1.74
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/websocket/stream.hpp>

#include <nlohmann/json.hpp>
#include <string>

namespace qtest {

class RawRoomClient {
 public:
  RawRoomClient(uint16_t port, const std::string& token);
  void send(const nlohmann::json& message);
  // The next message of that type within the time; null when none came.
  nlohmann::json next(const std::string& type, double seconds = 5);

 private:
  boost::asio::io_context io_;
  boost::beast::websocket::stream<boost::beast::tcp_stream> ws_;
};

}  // namespace qtest
