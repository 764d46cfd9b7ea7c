#pragma once
// A WebSocket client for text messages on the network worker. Events (open,
// message, close) reach the owner through the poster, in the order they
// happened; close comes exactly once per Open(), also when the connection
// never opened (code 1006 and the reason). Destroying the socket closes it and
// drops any event not yet delivered. Use it from one thread, the poster's.
#include <memory>
#include <string>

#include "engine/net/Http.h"
#include "engine/net/Net.h"

namespace qe::net {

struct WebSocketOptions {
  Headers headers;           // extra headers on the upgrade request
  std::string subprotocol;   // Sec-WebSocket-Protocol; the server must accept it
  double connectTimeout = 10;  // connect plus handshake, seconds
  size_t maxMessage = 1 << 20; // a larger incoming message closes with 1009
};

class WebSocket {
 public:
  enum class State { Closed, Connecting, Open, Closing };

  struct Events {
    std::function<void()> open;
    std::function<void(const std::string& text)> message;
    std::function<void(int code, const std::string& reason)> close;
  };

  using Options = WebSocketOptions;

  static constexpr int kAbnormal = 1006;  // no close frame: the transport failed

  WebSocket(Poster poster, Events events);
  ~WebSocket();
  WebSocket(const WebSocket&) = delete;
  WebSocket& operator=(const WebSocket&) = delete;

  // Starts connecting to a ws:// URL. False (and no events) when the URL is bad
  // or the socket is not closed.
  bool Open(const std::string& url, Options options = {});
  // Queues a text message; messages sent while connecting go out once open.
  // False when the socket is closed or closing.
  bool Send(std::string text);
  // Starts the closing handshake; the close event follows with the code the
  // server answers with. Closing a connecting socket ends it without opening.
  void Close(int code = 1000, std::string reason = {});

  State state() const;

 private:
  struct Session;
  struct Shared;
  Poster poster_;
  std::shared_ptr<Shared> shared_;
  std::weak_ptr<Session> session_;  // owned by its work on the worker
};

}  // namespace qe::net
