#pragma once
// One room-service WebSocket: the upgrade (subprotocol quibbly.rooms.v1), the
// bearer token checked on the database pool, then reads (at most 4 KB a
// message) handed to the hub and writes from a bounded queue: a client that
// stops reading is closed with 4009 instead of holding frames for the others.
// Keep-alive pings and the idle timeout are the stream's own.
#include <utility>  // before Asio: GCC 12 + Boost 1.74
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/websocket/stream.hpp>

#include <chrono>
#include <deque>
#include <memory>
#include <string>

#include "rooms/Identity.h"
#include "rooms/Outbox.h"
#include "server/UpgradeHooks.h"

namespace qs {

class RoomsHub;

class WsSession : public std::enable_shared_from_this<WsSession> {
 public:
  WsSession(RoomsHub& hub, boost::beast::tcp_stream stream, rooms::ConnId conn);
  void Start(UpgradeRequest request);
  rooms::ConnId conn() const { return conn_; }
  // From the hub, any thread: queue a frame (with the real moment of its tick,
  // or a zero time point) or close with a code.
  void Queue(rooms::Frame frame, std::chrono::steady_clock::time_point tick);
  void CloseWith(int code, std::string reason);

 private:
  struct Out {
    rooms::Frame frame;
    std::chrono::steady_clock::time_point tick;
  };
  void Accepted(boost::beast::error_code ec, std::string token);
  // `checked`: the database answered (a refusal then means a bad token).
  void Authenticated(bool ok, bool checked, rooms::Identity who, std::string why);
  void Read();
  void Write();
  void DoClose(int code, std::string reason);
  void Finish();

  RoomsHub& hub_;
  boost::beast::websocket::stream<boost::beast::tcp_stream> ws_;
  boost::beast::flat_buffer buffer_;
  rooms::ConnId conn_;
  std::deque<Out> queue_;
  Out inFlight_;  // the frame being written: its buffer lives here, not in the queue a close clears
  size_t queuedBytes_ = 0;
  bool writing_ = false, closing_ = false, open_ = false, finished_ = false, closeSent_ = false;
  int closeCode_ = 0;
  std::string closeReason_;
};

}  // namespace qs
