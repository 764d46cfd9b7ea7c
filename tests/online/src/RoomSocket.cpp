#include "online/RoomSocket.h"

#include <utility>  // before Asio: GCC 12 + Boost 1.74
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <algorithm>
#include <chrono>

namespace qtest {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = boost::asio::ip::tcp;

// One read is always pending and never cancelled (a cancelled WebSocket read
// leaves the stream unusable); next() runs the context until it completes.
struct RoomSocket::Impl {
  // A room client whose waits can time out without harming the connection. The constructor
  // connects and shakes hands under a deadline, then lifts it. nextOf starts a read if none is
  // pending and runs the context for the time left; a read that outlasts the call stays pending
  // for the next one. closeCode_ is zero while the connection lives, and once it is set later
  // waits return null at once.
  boost::asio::io_context io;
  websocket::stream<beast::tcp_stream> ws{io};
  beast::flat_buffer buf;
  // reading means that a read has been started and not yet consumed; done is set by its handler.
  bool reading = false, done = false;
  beast::error_code ec;
};

RoomSocket::RoomSocket(uint16_t port, const std::string& token, const std::string& path)
    : impl_(std::make_unique<Impl>()) {
  beast::get_lowest_layer(impl_->ws).expires_after(std::chrono::seconds(10));
  beast::get_lowest_layer(impl_->ws).connect(tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), port));
  impl_->ws.set_option(websocket::stream_base::decorator([token](websocket::request_type& r) {
    if (!token.empty()) r.set(beast::http::field::authorization, "Bearer " + token);
    r.set(beast::http::field::sec_websocket_protocol, "quibbly.rooms.v1");
  }));
  impl_->ws.handshake("127.0.0.1", path);
  // A deadline left in place would later close the stream in the middle of a quiet wait.
  beast::get_lowest_layer(impl_->ws).expires_never();
  impl_->ws.text(true);
}

RoomSocket::~RoomSocket() {
  beast::error_code ec;
  // Closes the TCP socket without a closing handshake, so the server sees a dropped connection.
  beast::get_lowest_layer(impl_->ws).socket().close(ec);
}

bool RoomSocket::open() const { return impl_->ws.is_open(); }

void RoomSocket::send(const nlohmann::json& message) {
  beast::error_code ec;
  // Errors are dropped here; a lost connection shows up in nextOf.
  impl_->ws.write(boost::asio::buffer(message.dump()), ec);
}

nlohmann::json RoomSocket::next(const std::string& type, double seconds) { return nextOf({type}, seconds); }

// Messages of other types that arrive first are discarded, so wait for types in the order they are
// expected, or name them together.
nlohmann::json RoomSocket::nextOf(const std::vector<std::string>& types, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(int64_t(seconds * 1000));
  Impl& m = *impl_;
  while (closeCode_ == 0) {
    if (!m.reading) {
      m.reading = true;
      m.done = false;
      m.buf.clear();
      beast::get_lowest_layer(m.ws).expires_never();
      // The handler writes through a reference to the Impl, which lives on the heap and does not
      // move between calls.
      m.ws.async_read(m.buf, [&m](beast::error_code ec, size_t) {
        m.ec = ec;
        m.done = true;
      });
    }
    const auto now = std::chrono::steady_clock::now();
    if (now >= end) return nullptr;
    // A context that has run out of work is stopped, and run_one_for would return at once without
    // this.
    m.io.restart();
    m.io.run_one_for(end - now);
    // Either the time ran out or a step inside the read finished; the loop checks the clock and
    // goes on with the same read.
    if (!m.done) continue;
    m.reading = false;
    if (m.ec == websocket::error::closed) {
      // Keeps the code sent by the server; any other failure is recorded as -1.
      closeCode_ = m.ws.reason().code;
      return nullptr;
    }
    if (m.ec) {
      closeCode_ = -1;
      return nullptr;
    }
    nlohmann::json j = nlohmann::json::parse(beast::buffers_to_string(m.buf.data()), nullptr, false);
    if (j.is_object() && std::find(types.begin(), types.end(), j.value("t", "")) != types.end()) return j;
  }
  return nullptr;
}

nlohmann::json RoomSocket::hello(const std::string& name, const std::string& gameVersion) {
  send({{"t", "hello"}, {"v", 1}, {"gameVersion", gameVersion}, {"name", name}, {"avatar", 1}});
  // Null here means that no welcome came in time or the server closed the connection.
  return next("connected");
}

}  // namespace qtest
