/*
 * Connects WebSocket sessions to the room rules. Sessions call in from their own threads; Opened,
 * Received and Gone carry the work to the hub's context, where the connection maps and the room
 * service are used without a lock. Answers return through Send and Close, which look the session
 * up by connection id. Arm keeps one timer running that ticks the rooms. With a cluster, directory
 * and wallet results arrive in callbacks and are posted back to the same context before they touch
 * hub state.
 */
#include "roomsnet/RoomsHub.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>

#include <algorithm>
#include <iostream>

#include "roomsnet/MatchRecorder.h"
#include "roomsnet/WsSession.h"
#include "server/WalletService.h"

namespace qs {

namespace {

constexpr double kBucket = 10e-6;  // tick-to-send resolution: 10 µs
constexpr size_t kBuckets = 20000;  // up to 200 ms; slower frames count in the last

rooms::RoomPolicy PolicyOf(const RoomsSettings& s) {
  rooms::RoomPolicy p;
  p.maxPlayerTtlMs = s.maxPlayerTtlMs;
  return p;
}

rooms::ServiceLimits LimitsOf(const RoomsSettings& s) {
  rooms::ServiceLimits l;
  l.maxRooms = s.maxRooms;
  return l;
}

}  // namespace

// The gauges capture this hub and read it when asked, so the hub has to outlive their use.
RoomsHub::RoomsHub(ServerContext& ctx, boost::asio::io_context& io, RoomsSettings settings)
    : ctx_(ctx),
      io_(io),
      settings_(settings),
      timer_(io),
      service_(PolicyOf(settings), LimitsOf(settings), *this, this),
      histogram_(kBuckets + 1, 0) {
  ctx_.metrics.addGauge("rooms_connections", "room-service connections", [this] { return double(connections_.load()); });
  ctx_.metrics.addGauge("rooms_open", "rooms held by this server", [this] { return double(rooms_.load()); });
  ctx_.metrics.addGauge("rooms_frames_in_total", "messages received", [this] { return double(framesIn_.load()); });
  ctx_.metrics.addGauge("rooms_frames_out_total", "frames queued to clients", [this] { return double(framesOut_.load()); });
  ctx_.metrics.addGauge("rooms_closes_total", "connections closed by the server", [this] { return double(closes_.load()); });
  // The init-capture q = q copies the quantile into the lambda, because C++17 does not let a
  // lambda capture a structured binding by its plain name.
  for (auto [name, q] : {std::pair{"p50", 0.5}, std::pair{"p99", 0.99}, std::pair{"p999", 0.999}})
    ctx_.metrics.addGauge(std::string("rooms_tick_to_send_") + name + "_seconds", "tick-to-send quantile",
                          [this, q = q] { return Quantile(q); });
  ctx_.metrics.addGauge("rooms_tick_to_send_max_seconds", "slowest tick-to-send", [this] {
    std::lock_guard<std::mutex> lock(samplesMutex_);
    return maxSample_;
  });
  ctx_.metrics.addGauge("rooms_tick_to_send_count", "frames measured", [this] {
    std::lock_guard<std::mutex> lock(samplesMutex_);
    return double(samples_);
  });
}

RoomsHub::~RoomsHub() {
  // Stopped before the members go, since the directory's callbacks use this hub.
  if (cluster_) cluster_->stop();
}

void RoomsHub::EnableCluster(const std::string& redis, const std::string& nodeId, const std::string& url) {
  cluster_ = std::make_unique<cluster::ClusterDirectory>(redis, nodeId, url);
  // From here the room service hands random joins and new rooms to this hub. The functions it
  // calls use cluster_ unchecked, so cluster_ has to exist first. The node id in the prefix keeps
  // room ids of different servers apart: node "a" names its rooms "r-a-...".
  service_.matchmaker = this;
  service_.directory().SetIdPrefix("r-" + nodeId + "-");
  ctx_.metrics.addGauge("rooms_directory_up", "the shared room directory answered last time",
                        [this] { return cluster_->up() ? 1.0 : 0.0; });
  cluster_->start([this] { return int(connections_.load()); });
}

void RoomsHub::PublishSoon() {
  if (!cluster_) return;
  if (std::chrono::steady_clock::now() - lastPublish_ < kPublishEvery) return;
  Publish();
}

void RoomsHub::Publish() {
  // Builds a fresh picture of the local rooms, sends the differences from published_, then
  // replaces published_ with it. Two players in a room plus one seat being taken are published as
  // three seated.
  if (!cluster_) return;
  lastPublish_ = std::chrono::steady_clock::now();
  std::unordered_map<std::string, cluster::DirectoryRoom> now;
  service_.directory().ForEach([&](rooms::Room& room) {
    cluster::DirectoryRoom d;
    d.id = room.id();
    d.version = room.gameVersion();
    d.max = room.maxPlayers();
    auto taking = taking_.find(room.id());
    d.seated = room.playerCount() + (taking == taking_.end() ? 0 : taking->second);
    d.joinable = room.Joinable();
    auto old = published_.find(d.id);
    // Wall-clock ms, so that rooms of every server order by age alike.
    d.createdMs = old != published_.end() ? old->second.createdMs
                                          : std::chrono::duration_cast<std::chrono::milliseconds>(
                                                std::chrono::system_clock::now().time_since_epoch())
                                                .count();
    now[d.id] = d;
    // Only a change of seats or joinability is sent again; the creation time is carried over, so a
    // room keeps its age between calls.
    if (old == published_.end() || old->second.seated != d.seated || old->second.joinable != d.joinable)
      cluster_->publish(d);
  });
  // A room told before but no longer held here is withdrawn.
  for (const auto& [id, d] : published_)
    if (!now.count(id)) cluster_->remove(id, d.version);
  published_ = std::move(now);
}

void RoomsHub::JoinRandom(rooms::ConnId conn, int req, const std::string& gameVersion) {
  cluster_->joinRandom(gameVersion, [this, conn, req](cluster::SeatPick pick) {
    // The directory answers through a callback, so the work is posted to the hub's context before
    // it touches the room service.
    boost::asio::post(io_, [this, conn, req, pick] {
      if (pick.down || !pick.found) {
        if (pick.down) Log("connection " + std::to_string(conn) + ": random join without the room directory");
        service_.Answer(conn, {{"t", "joinRandomFailed"}, {"req", req}, {"code", pick.down ? "busy" : "noRoom"}});
        return;
      }
      // The seat was picked on another server, so the client gets the address, room and seat to
      // present there.
      if (pick.node != cluster_->node()) {
        service_.Answer(conn, {{"t", "redirect"}, {"req", req}, {"url", pick.url}, {"room", pick.room}, {"seat", pick.seat}});
        return;
      }
      TakeSeat(conn, req, pick.room, pick.seat);
    });
  });
}

void RoomsHub::CreateRoom(rooms::ConnId conn, int req, const std::string& gameVersion, rooms::RoomOptions options) {
  cluster_->leastLoaded(options.maxPlayers, [this, conn, req, options](cluster::NodePick pick) {
    boost::asio::post(io_, [this, conn, req, options, pick] {
      if (pick.down) {
        Log("connection " + std::to_string(conn) + ": room refused: no room directory");
        service_.Answer(conn, {{"t", "createRoomFailed"}, {"req", req}, {"code", "busy"}});
        return;
      }
      // An empty node name counts as this server: the room is then created here.
      if (!pick.node.empty() && pick.node != cluster_->node()) {
        service_.Answer(conn, {{"t", "redirect"}, {"req", req}, {"url", pick.url}, {"create", true}});
        return;
      }
      service_.CreateHere(conn, req, options, ctx_.clock.nowMs());
      Publish();
    });
  });
}

void RoomsHub::TakeSeat(rooms::ConnId conn, int req, const std::string& room, const std::string& seat) {
  // Counted before the request leaves, so a Publish in the meantime includes this seat. The
  // callback takes it off again just before JoinHere, in the same handler: with two players
  // inside, the room shows three while waiting and three after a successful join, not four.
  ++taking_[room];
  cluster_->takeSeat(seat, room, [this, conn, req, room](bool down, bool ok) {
    boost::asio::post(io_, [this, conn, req, room, down, ok] {
      if (auto it = taking_.find(room); it != taking_.end() && --it->second <= 0) taking_.erase(it);
      if (!ok) {
        // The pending seat no longer counts, so the directory is told at once.
        Publish();
        service_.Answer(conn, {{"t", "joinRoomFailed"}, {"req", req}, {"code", down ? "busy" : "noSeat"}});
        return;
      }
      service_.JoinHere(conn, req, room, "joinRoomFailed", ctx_.clock.nowMs());
      Publish();
    });
  });
}

void RoomsHub::Install() {
  ctx_.upgrades.set("/rooms", [this](boost::beast::tcp_stream stream, UpgradeRequest request, bool) {
    if (stopped_) return;
    auto session = std::make_shared<WsSession>(*this, std::move(stream), NextConn());
    session->Start(std::move(request));
  });
  // Posted so that the timer is first armed on the hub's context, like its later uses.
  boost::asio::post(io_, [this] { Arm(); });
}

void RoomsHub::Stop() {
  // Set before the timer is cancelled: a tick handler that was already due still runs without an
  // error, but its call to Arm then stops the chain.
  stopped_ = true;
  boost::asio::post(io_, [this] {
    timer_.cancel();
    for (auto& [conn, weak] : sessions_)
      if (auto s = weak.lock()) s->CloseWith(rooms::kCloseShutdown, "server shutdown");
  });
}

void RoomsHub::Opened(std::shared_ptr<WsSession> session, rooms::Identity who) {
  ++connections_;
  boost::asio::post(io_, [this, session, who] {
    // Registered before service_.Open, so that frames sent while opening find their session.
    sessions_[session->conn()] = session;
    if (who.account > 0) accounts_[session->conn()] = who.account;
    service_.Open(session->conn(), who, ctx_.clock.nowMs());
  });
}

void RoomsHub::Received(rooms::ConnId conn, std::string text) {
  ++framesIn_;
  ctx_.touch();
  // On the hub's own thread (one I/O thread) the message is handled at once,
  // without a queued copy.
  boost::asio::dispatch(io_, [this, conn, text = std::move(text)] {
    service_.Message(conn, text, ctx_.clock.nowMs());
    // An atomic copy for the gauge, which must not read the room directory from another thread.
    rooms_ = service_.directory().size();
    PublishSoon();
  });
}

void RoomsHub::Gone(rooms::ConnId conn) {
  boost::asio::post(io_, [this, conn] {
    // A session refused before Opened also ends here. It was never in the map, so erase returns 0
    // and the connection count stays right.
    if (sessions_.erase(conn)) --connections_;
    accounts_.erase(conn);
    service_.Closed(conn, ctx_.clock.nowMs());
    PublishSoon();
  });
}

void RoomsHub::Send(rooms::ConnId conn, rooms::Frame frame, int64_t tickMs) {
  auto it = sessions_.find(conn);
  if (it == sessions_.end()) return;
  auto s = it->second.lock();
  // The map holds weak pointers: a session that has already ended is skipped, and the hub does not
  // keep it alive.
  if (!s) return;
  ++framesOut_;
  s->Queue(std::move(frame), tickMs ? RealOf(tickMs) : std::chrono::steady_clock::time_point{});
}

void RoomsHub::Close(rooms::ConnId conn, int code, const std::string& reason) {
  ++closes_;
  auto it = sessions_.find(conn);
  if (it == sessions_.end()) return;
  if (auto s = it->second.lock()) s->CloseWith(code, reason);
}

void RoomsHub::Log(const std::string& line) { std::cerr << "rooms: " << line << std::endl; }

std::chrono::steady_clock::time_point RoomsHub::RealOf(int64_t serverMs) const {
  // Server time may run at another speed than real time. At scale 2, a tick 40 server ms ago
  // happened 20 real ms ago.
  double behindMs = double(ctx_.clock.nowMs() - serverMs) / ctx_.clock.scale();
  return std::chrono::steady_clock::now() -
         std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double, std::milli>(behindMs));
}

void RoomsHub::Sent(double seconds) {
  std::lock_guard<std::mutex> lock(samplesMutex_);
  // A frame of 25 µs goes to bucket 2. One of 300 ms would be bucket 30000 and is held at 20000,
  // the extra last slot; maxSample_ still keeps its true value.
  size_t b = std::min(kBuckets, size_t(std::max(0.0, seconds) / kBucket));
  ++histogram_[b];
  ++samples_;
  maxSample_ = std::max(maxSample_, seconds);
}

double RoomsHub::Quantile(double q) {
  std::lock_guard<std::mutex> lock(samplesMutex_);
  if (!samples_) return 0;
  // Walks up the buckets until more than q of the samples are passed and returns the middle of
  // that bucket. With 100 samples, p50 looks for the 51st smallest; if that lies in bucket 2, the
  // answer is 25 µs. Samples in the last slot read as about 200 ms.
  uint64_t want = uint64_t(q * double(samples_)), seen = 0;
  for (size_t b = 0; b < histogram_.size(); ++b) {
    seen += histogram_[b];
    if (seen > want) return (double(b) + 0.5) * kBucket;
  }
  return maxSample_;
}

// The rooms' next tick on the server clock, turned into real time.
void RoomsHub::Arm() {
  if (stopped_) return;
  int64_t now = ctx_.clock.nowMs();
  int64_t next = service_.NextTickMs();
  // A negative next tick means none is due, so the hub looks again in 20 ms. A tick already past
  // is run without delay, and one 100 server ms ahead at scale 2 waits 50 real ms.
  double realMs = next < 0 ? 20.0 : std::max<double>(0.0, double(next - now) / ctx_.clock.scale());
  timer_.expires_after(std::chrono::microseconds(int64_t(realMs * 1000)));
  timer_.async_wait([this](boost::system::error_code ec) {
    // A cancelled wait ends the chain without a tick.
    if (ec) return;
    service_.Tick(ctx_.clock.nowMs());
    rooms_ = service_.directory().size();
    PublishSoon();
    Arm();
  });
}

// The balance after a match payout goes to the account's open room connections,
// so the game settles on it without asking.
void RoomsHub::TellBalance(int64_t account, const nlohmann::json& paid) {
  // Without both fields there is no balance to settle on, so nothing is sent.
  if (!paid.contains("balance") || !paid.contains("walletVersion")) return;
  rooms::Frame frame =
      rooms::MakeFrame({{"t", "wallet"}, {"balance", paid["balance"]}, {"walletVersion", paid["walletVersion"]}});
  // One account may have several connections; they share the frame. Tick 0 keeps it out of the
  // tick-to-send figures.
  for (const auto& [conn, owner] : accounts_)
    if (owner == account) Send(conn, frame, 0);
}

void RoomsHub::MatchEnded(const rooms::MatchResult& r) {
  Log("match " + r.match + " in " + r.room + " ended" + (r.botMatch ? " (bots)" : ""));
  // The server-counted results (played, won) are recorded before the payouts.
  ctx_.db->submit(DbPool::Kind::Write, [this, r, &ctx = ctx_](DbConnection* db, const char* unavailable) {
    // A null connection means the pool could not serve the job; the match is logged and not
    // retried here.
    if (!db) return Log("match " + r.match + " not recorded: " + unavailable);
    try {
      MatchRecorder::record(*db, r, ctx.clock.nowMs());
    } catch (const std::exception& e) {
      Log("match " + r.match + " not recorded: " + e.what());
    }
  });
  for (const auto& p : r.players) {
    // Losers, players without coins to receive and players without an account get no wallet
    // operation.
    if (!p.winner || p.coins <= 0 || p.account <= 0) continue;
    WalletOperation op;
    op.opId = p.opId;
    op.reason = "match";
    op.delta = p.coins;
    op.context = nlohmann::json{{"match", r.match}, {"solved", p.solved}}.dump();
    ServerContext& ctx = ctx_;
    int64_t account = p.account;
    // Each payout is a job of its own with copies of its data, so it does not depend on r and one
    // refused payout does not stop the others.
    ctx_.db->submit(DbPool::Kind::Write, [this, &ctx, account, op](DbConnection* db, const char* unavailable) {
      if (!db) return Log("match pay of " + op.opId + " not written: " + unavailable);
      try {
        nlohmann::json paid = WalletService::apply(*db, account, op, ctx.clock.nowMs(), true);
        // Back to the hub's context, because TellBalance walks accounts_ and sends through
        // sessions_.
        boost::asio::post(io_, [this, account, paid] { TellBalance(account, paid); });
      } catch (const std::exception& e) {
        Log("match pay of " + op.opId + " refused: " + e.what());
      }
    });
  }
}

}  // namespace qs
