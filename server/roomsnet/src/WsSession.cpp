/*
 * Carries one connection from upgrade to close. Start accepts it, Accepted has the token checked
 * on the database pool, and Authenticated registers it with the hub and starts the read loop.
 * Frames from the hub go through Queue and leave one at a time through Write. State changes run on
 * the stream's executor, which is why calls from other threads are dispatched or posted there.
 * Pending handlers hold a shared pointer, so the session lives until the last one has run.
 */
#include "roomsnet/WsSession.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/http/field.hpp>
#include <boost/beast/websocket/rfc6455.hpp>

#include "roomsnet/RoomsHub.h"
#include "server/DbConnection.h"
#include "server/SessionStore.h"

namespace qs {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace http = beast::http;

namespace {

constexpr const char* kSubprotocol = "quibbly.rooms.v1";

std::string BearerOf(const UpgradeRequest& r) {
  // A missing header, another scheme, an empty token or one over 200 characters all give an empty
  // string, which Accepted refuses as a bad token.
  auto it = r.find(http::field::authorization);
  if (it == r.end()) return {};
  std::string v(it->value());
  if (v.rfind("Bearer ", 0) != 0) return {};
  v = v.substr(7);
  if (v.empty() || v.size() > 200) return {};
  return v;
}

bool AsksSubprotocol(const UpgradeRequest& r) {
  auto it = r.find(http::field::sec_websocket_protocol);
  // A client may offer several protocols in one header, so the name is searched for within the
  // value.
  return it != r.end() && std::string(it->value()).find(kSubprotocol) != std::string::npos;
}

// The identity behind a session token: a social player's id and name come from
// the account; a guest's are proposed in its hello.
rooms::Identity Resolve(DbConnection& db, const Caller& caller) {
  rooms::Identity who;
  who.account = caller.accountId;
  // Other kinds of account keep only the account id here.
  if (caller.kind != "social") return who;
  DbRows ids = db.query("select subject from identity where account_id = $1 and provider = 'social'", {DbValue(caller.accountId)});
  DbRows names = db.query("select display_name from account where id = $1", {DbValue(caller.accountId)});
  // Subject 123 becomes the id "FB$123".
  if (!ids.empty()) who.id = "FB$" + ids[0].str(0);
  who.name = names.empty() ? "Player" : rooms::CutUtf8(names[0].str(0), rooms::kMaxTextBytes);
  // Covers a stored name that is empty, or empty after the cut.
  if (who.name.empty()) who.name = "Player";
  return who;
}

}  // namespace

WsSession::WsSession(RoomsHub& hub, beast::tcp_stream stream, rooms::ConnId conn)
    : hub_(hub), ws_(std::move(stream)), conn_(conn) {}

void WsSession::Start(UpgradeRequest request) {
  ws_.read_message_max(rooms::kMaxMessageBytes);
  websocket::stream_base::timeout t;
  t.handshake_timeout = std::chrono::seconds(10);
  t.idle_timeout = std::chrono::milliseconds(hub_.settings().pongWaitMs);
  // Beast pings a quiet connection after half the idle timeout, at 12.5 s for the default 25 s, so
  // a client that answers stays open without sending messages.
  t.keep_alive_pings = true;
  ws_.set_option(t);
  bool sub = AsksSubprotocol(request);
  ws_.set_option(websocket::stream_base::decorator([sub](websocket::response_type& res) {
    // Named only if the client offered it: a client has to fail the connection when the server
    // picks a protocol it did not ask for.
    if (sub) res.set(http::field::sec_websocket_protocol, kSubprotocol);
    res.set(http::field::server, "quibbly-server");
  }));
  std::string token = BearerOf(request);
  ws_.async_accept(request, [self = shared_from_this(), token](beast::error_code ec) { self->Accepted(ec, token); });
}

void WsSession::Accepted(beast::error_code ec, std::string token) {
  if (ec) return Finish();
  // From here a refusal can be sent as a close code; DoClose sends nothing before the handshake is
  // done.
  open_ = true;
  if (token.empty()) return DoClose(rooms::kCloseBadToken, "a bearer token is required");
  ServerContext& ctx = hub_.context();
  auto self = shared_from_this();
  ctx.db->submit(DbPool::Kind::Read, [self, token, &ctx](DbConnection* db, const char* unavailable) {
    bool ok = false;
    rooms::Identity who;
    // The guard is needed because a std::string must not be built from a null pointer.
    std::string why = unavailable ? unavailable : "";
    if (db) {
      try {
        const Caller caller =
            SessionStore::authenticate(*db, token, ctx.clock.nowMs(), ctx.config.sessionTtlSeconds * 1000, false);
        who = Resolve(*db, caller);
        ok = true;
      } catch (const std::exception& e) {
        why = e.what();
      }
    }
    const bool checked = db != nullptr;
    // The job runs on a database thread, so the result goes back to the stream's executor before
    // session state is touched.
    boost::asio::post(self->ws_.get_executor(),
                      [self, ok, checked, who, why] { self->Authenticated(ok, checked, who, why); });
  });
}

void WsSession::Authenticated(bool ok, bool checked, rooms::Identity who, std::string why) {
  if (closing_) return;
  if (!ok) {
    hub_.Log("connection " + std::to_string(conn_) + " refused: " + why);
    // A game forgets its token on 4001, so a token that could not be checked
    // gets "try again later" instead.
    if (!checked) return DoClose(rooms::kCloseTryLater, "the server is busy, try again");
    return DoClose(rooms::kCloseBadToken, "bad or expired token");
  }
  // The hub learns of the connection before the first read is started.
  hub_.Opened(shared_from_this(), who);
  Read();
}

void WsSession::Read() {
  ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code ec, size_t) {
    if (ec) {
      // Beast closes with 1009 by itself when a message passes the limit, so only the log line is
      // written here.
      if (ec == websocket::error::message_too_big) self->hub_.Log("connection " + std::to_string(self->conn_) + " closed 1009: message too big");
      return self->Finish();
    }
    std::string text = beast::buffers_to_string(self->buffer_.data());
    // Emptied after the copy, or the next message would be appended to this one.
    self->buffer_.consume(self->buffer_.size());
    self->hub_.Received(self->conn_, std::move(text));
    if (!self->closing_) self->Read();
  });
}

void WsSession::Queue(rooms::Frame frame, std::chrono::steady_clock::time_point tick) {
  boost::asio::dispatch(ws_.get_executor(), [self = shared_from_this(), frame = std::move(frame), tick] {
    // Frames that arrive after a close was asked for are dropped.
    if (self->closing_ || !self->open_) return;
    const auto& s = self->hub_.settings();
    // The limits cover waiting frames, not the one being written. With the default of 64, a frame
    // that finds 64 waiting closes the connection.
    if (self->queue_.size() >= s.maxQueueFrames || self->queuedBytes_ + frame->size() > s.maxQueueBytes) {
      self->hub_.Log("connection " + std::to_string(self->conn_) + " closed 4009: slow client (" +
                     std::to_string(self->queue_.size()) + " frames waiting)");
      return self->DoClose(rooms::kCloseSlow, "slow client");
    }
    self->queuedBytes_ += frame->size();
    self->queue_.push_back({frame, tick});
    // A stream allows one write at a time; if one is running, its handler picks up this frame.
    if (!self->writing_) self->Write();
  });
}

void WsSession::Write() {
  writing_ = true;
  // Needs a queued frame and no write under way; both callers check this first.
  inFlight_ = std::move(queue_.front());
  queue_.pop_front();
  queuedBytes_ -= inFlight_.frame->size();
  ws_.text(true);
  ws_.async_write(boost::asio::buffer(*inFlight_.frame), [self = shared_from_this()](beast::error_code ec, size_t) {
    self->writing_ = false;
    Out done = std::move(self->inFlight_);
    if (ec) return self->Finish();
    if (done.tick.time_since_epoch().count() != 0)
      self->hub_.Sent(std::chrono::duration<double>(std::chrono::steady_clock::now() - done.tick).count());
    // A close asked for while this frame was on its way is sent now.
    if (self->closing_) return self->DoClose(0, {});
    if (!self->queue_.empty()) self->Write();
  });
}

void WsSession::CloseWith(int code, std::string reason) {
  boost::asio::dispatch(ws_.get_executor(), [self = shared_from_this(), code, reason] { self->DoClose(code, reason); });
}

// Sends the close frame once no write is under way (a write in flight finishes first).
void WsSession::DoClose(int code, std::string reason) {
  if (code) {
    // Once the close frame is out, a later code changes nothing. Until then, a newer code replaces
    // the one waiting.
    if (closing_ && closeSent_) return;
    closeCode_ = code;
    closeReason_ = std::move(reason);
  }
  closing_ = true;
  queue_.clear();
  queuedBytes_ = 0;
  // With a write under way, the write handler calls back here. closing_ is already set, so no new
  // frames are taken in the meantime.
  if (writing_ || closeSent_ || !open_) return;
  closeSent_ = true;
  // 1000 is the normal closure code, used if no code was given.
  websocket::close_reason cr(static_cast<websocket::close_code>(closeCode_ ? closeCode_ : 1000), closeReason_);
  ws_.async_close(cr, [self = shared_from_this()](beast::error_code) { self->Finish(); });
}

void WsSession::Finish() {
  // A failed read, a failed write and a completed close can each lead here, so the flag makes sure
  // the hub is told once. Closing the socket ends operations still pending, whose handlers then
  // find the work done.
  if (finished_) return;
  finished_ = true;
  hub_.Gone(conn_);
  beast::error_code ignored;
  beast::get_lowest_layer(ws_).socket().close(ignored);
}

}  // namespace qs
