#include "online/RawRoomClient.h"

#include <boost/asio/connect.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket.hpp>

#include <chrono>

namespace qtest {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = boost::asio::ip::tcp;

// Speaks to the room server over a plain blocking WebSocket. Connecting and the handshake happen
// in the constructor, which throws if either fails; a token is sent as a bearer header, and an
// empty one leaves the header out. next reads until a message of the wanted type arrives and drops
// the others. When its time runs out the stream is closed, so a client is finished after a wait
// that timed out.
RawRoomClient::RawRoomClient(uint16_t port, const std::string& token) : ws_(io_) {
  tcp::resolver resolver(io_);
  ws_.next_layer().connect(resolver.resolve("127.0.0.1", std::to_string(port)));
  ws_.set_option(websocket::stream_base::decorator([token](websocket::request_type& r) {
    if (!token.empty()) r.set(beast::http::field::authorization, "Bearer " + token);
    r.set(beast::http::field::sec_websocket_protocol, "quibbly.rooms.v1");
  }));
  ws_.handshake("127.0.0.1", "/rooms");
}

void RawRoomClient::send(const nlohmann::json& message) {
  beast::error_code ec;
  ws_.text(true);
  // The error is dropped, so sending to a closed room does not throw; the closure shows as null
  // from next.
  ws_.write(boost::asio::buffer(message.dump()), ec);
}

nlohmann::json RawRoomClient::next(const std::string& type, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(int(seconds * 1000));
  while (std::chrono::steady_clock::now() < end) {
    beast::flat_buffer buf;
    beast::error_code ec;
    // A timeout closes the stream, so it is the whole wait that is left.
    beast::get_lowest_layer(ws_).expires_after(end - std::chrono::steady_clock::now());
    ws_.read(buf, ec);
    if (ec == websocket::error::closed) return nullptr;
    if (ec) {
      // A timeout also ends up here, as an error on a stream that is no longer open.
      if (!ws_.is_open()) return nullptr;
      continue;
    }
    // Text that is not JSON parses to a discarded value, fails the object test and is skipped.
    nlohmann::json j = nlohmann::json::parse(beast::buffers_to_string(buf.data()), nullptr, false);
    if (j.is_object() && j.value("t", "") == type) return j;
  }
  return nullptr;
}

}  // namespace qtest
