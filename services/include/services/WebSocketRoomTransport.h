#pragma once
// The room client's connection over the network library's WebSocket: it first
// asks its token source for the player's bearer token, then opens the socket
// with it and the room protocol's subprotocol. Events arrive through the poster.
#include <functional>
#include <memory>
#include <string>

#include "engine/net/Net.h"
#include "services/RoomTransport.h"

namespace qe::net {
class WebSocket;
}

class WebSocketRoomTransport : public RoomTransport {
 public:
  // Answers with a token, or with an error text when there is none to be had.
  using TokenSource = std::function<void(std::function<void(std::string token, std::string error)>)>;
  static constexpr const char* kSubprotocol = "quibbly.rooms.v1";

  WebSocketRoomTransport(qe::net::Poster poster, TokenSource tokens);
  ~WebSocketRoomTransport() override;
  void Open(const std::string& url, Events events) override;
  void Send(const std::string& text) override;
  void Close() override;

 private:
  qe::net::Poster poster_;
  TokenSource tokens_;
  std::unique_ptr<qe::net::WebSocket> socket_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The room service's token for this device: the signed-in player's backend
// session, or else a guest session from the server's device sign-in (kept
// until the room service refuses it).
class RoomAuth {
 public:
  static RoomAuth& Get();
  void Configure(std::string baseUrl, std::string titleId, qe::net::Poster poster);
  void Token(std::function<void(std::string token, std::string error)> done);
  // The token was refused: the next connection signs in again.
  void Forget() { guestToken_.clear(); }
  // The room service's address for a backend base URL ("http://h:p" → "ws://h:p/rooms").
  static std::string RoomsUrl(const std::string& baseUrl);

 private:
  std::string baseUrl_, titleId_, guestToken_;
  qe::net::Poster poster_;
};
