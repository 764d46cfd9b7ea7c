/*
 * Carries room messages over a WebSocket and finds the bearer token for it. Open asks the token
 * source first, which may answer later, then creates the socket and passes its events on until
 * Close. RoomAuth is a single shared object that supplies the backend session or a guest session;
 * it needs Configure before it can sign a device in.
 */
#include "services/WebSocketRoomTransport.h"

#include <nlohmann/json.hpp>

#include "engine/Platform.h"
#include "engine/net/Http.h"
#include "engine/net/WebSocket.h"
#include "progress/Global.h"
#include "services/BackendAnswers.h"
#include "services/BackendManager.h"
#include "services/RoomClient.h"

WebSocketRoomTransport::WebSocketRoomTransport(qe::net::Poster poster, TokenSource tokens)
    : poster_(std::move(poster)), tokens_(std::move(tokens)) {}

WebSocketRoomTransport::~WebSocketRoomTransport() { Close(); }

void WebSocketRoomTransport::Open(const std::string& url, Events events) {
  // Close replaces alive_, which expires this weak pointer. A token or socket event that arrives
  // afterwards is then dropped before it touches the transport or its caller.
  std::weak_ptr<bool> alive = alive_;
  auto connect = [this, alive, url, events](std::string token, std::string error) {
    if (alive.expired()) return;
    if (!error.empty()) {
      if (events.onClose) events.onClose(0, error);
      return;
    }
    qe::net::WebSocket::Events ev;
    ev.open = [alive, events] {
      if (!alive.expired() && events.onOpen) events.onOpen();
    };
    ev.message = [alive, events](const std::string& text) {
      if (!alive.expired() && events.onMessage) events.onMessage(text);
    };
    ev.close = [alive, events](int code, const std::string& reason) {
      // This runs even for a connection already closed here, since the token is shared through
      // RoomAuth and not owned by this transport.
      if (code == 4001) RoomAuth::Get().Forget();
      if (!alive.expired() && events.onClose) events.onClose(code, reason);
    };
    socket_ = std::make_unique<qe::net::WebSocket>(poster_, std::move(ev));
    qe::net::WebSocketOptions options;
    options.subprotocol = kSubprotocol;
    options.maxMessage = 64 * 1024;
    if (!token.empty()) options.headers.emplace_back("Authorization", "Bearer " + token);
    if (!socket_->Open(url, options) && events.onClose) events.onClose(0, "bad room service address " + url);
  };
  // Without a token source the connection is made at once, with no Authorization header.
  if (tokens_) tokens_(connect);
  else connect("", "");
}

void WebSocketRoomTransport::Send(const std::string& text) {
  if (socket_) socket_->Send(text);
}

void WebSocketRoomTransport::Close() {
  alive_ = std::make_shared<bool>(true);  // events of the old socket are dropped
  socket_.reset();
}

RoomAuth& RoomAuth::Get() {
  static RoomAuth auth;
  return auth;
}

void RoomAuth::Configure(std::string baseUrl, std::string titleId, qe::net::Poster poster) {
  while (!baseUrl.empty() && baseUrl.back() == '/') baseUrl.pop_back();
  baseUrl_ = std::move(baseUrl);
  titleId_ = std::move(titleId);
  poster_ = std::move(poster);
  // A guest token was issued by the earlier server and title, so it must not outlive a change of
  // either.
  guestToken_.clear();
}

std::string RoomAuth::RoomsUrl(const std::string& baseUrl) {
  std::string u = baseUrl;
  while (!u.empty() && u.back() == '/') u.pop_back();
  if (u.rfind("https://", 0) == 0) u = "wss://" + u.substr(8);
  else if (u.rfind("http://", 0) == 0) u = "ws://" + u.substr(7);
  return u + "/rooms";
}

// The signed-in player's session wins, then the kept guest token, and only then a device sign-in
// request. The first two and a missing configuration call done before this returns; a failed
// sign-in keeps nothing, so the next call tries again.
void RoomAuth::Token(std::function<void(std::string, std::string)> done) {
  const std::string& session = BackendManager::Get().sessionToken();
  if (!session.empty()) return done(session, "");
  if (!guestToken_.empty()) return done(guestToken_, "");
  if (baseUrl_.empty() || !poster_) return done("", "no server configured");
  qe::net::HttpRequest r;
  r.method = "POST";
  r.url = baseUrl_ + "/v1/auth/device";
  nlohmann::json body = {{"titleId", titleId_}, {"deviceId", qe::Platform::Get().DeviceIdentifier()}};
  r.body = body.dump();
  r.retryDelays = {0.5, 1};
  qe::net::Http::Send(std::move(r), poster_, [this, done](qe::net::HttpResponse a) {
    // The session goes into the room connection's Authorization header.
    const auto signIn = a.ok() ? BackendAnswers::ReadSignIn(BackendAnswers::Parse(a.body)) : std::nullopt;
    if (!signIn) return done("", "device sign-in failed (" + std::to_string(a.status) + " " + a.error + ")");
    guestToken_ = signIn->session;
    done(guestToken_, "");
  });
}
