#pragma once
// The room service of quibbly-server. WebSocket sessions live on their I/O
// threads; the room rules (rooms::RoomService) run on one I/O context, driven
// by a timer at the rooms' tick times on the server clock. Frames are built
// once and shared; each session writes them from a bounded queue. A finished
// match pays its winners through the wallet (reason "match", once per match
// and account) on the database pool.
#include <utility>  // before Asio: GCC 12 + Boost 1.74
#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "cluster/ClusterDirectory.h"
#include "rooms/RoomService.h"
#include "server/ServerContext.h"

namespace qs {

class WsSession;

struct RoomsSettings {
  int64_t maxPlayerTtlMs = 60000;  // server time
  int pongWaitMs = 25000;          // real time without a frame or pong before closing
  int maxRooms = 100000;
  size_t maxQueueFrames = 64;
  size_t maxQueueBytes = 256 * 1024;
};

class RoomsHub : public rooms::Outbox, public rooms::MatchSink, public rooms::Matchmaker {
 public:
  RoomsHub(ServerContext& ctx, boost::asio::io_context& io, RoomsSettings settings);
  ~RoomsHub() override;

  // Takes over GET /rooms upgrades.
  void Install();
  // Several servers on one Redis: random joins and new rooms go through the
  // shared directory, where this server's rooms are published as `nodeId`,
  // reached at `url`. Before the I/O threads run.
  void EnableCluster(const std::string& redis, const std::string& nodeId, const std::string& url);
  // Closes every session with 4010 and stops the timer.
  void Stop();

  // From sessions, on any thread.
  rooms::ConnId NextConn() { return ++next_; }
  void Opened(std::shared_ptr<WsSession> session, rooms::Identity who);
  void Received(rooms::ConnId conn, std::string text);
  void Gone(rooms::ConnId conn);
  // A frame of a tick was written: its tick-to-send (real seconds).
  void Sent(double seconds);

  // Outbox and MatchSink, on the hub's context.
  void Send(rooms::ConnId conn, rooms::Frame frame, int64_t tickMs) override;
  void Close(rooms::ConnId conn, int code, const std::string& reason) override;
  void Log(const std::string& line) override;
  void MatchEnded(const rooms::MatchResult& result) override;
  // Matchmaker, on the hub's context.
  void JoinRandom(rooms::ConnId conn, int req, const std::string& gameVersion) override;
  void CreateRoom(rooms::ConnId conn, int req, const std::string& gameVersion, rooms::RoomOptions options) override;
  void TakeSeat(rooms::ConnId conn, int req, const std::string& room, const std::string& seat) override;

  const RoomsSettings& settings() const { return settings_; }
  ServerContext& context() { return ctx_; }

 private:
  void Arm();
  void TellBalance(int64_t account, const nlohmann::json& paid);
  // Tells the directory what changed in this server's rooms. That compares
  // every room with what was told before, so the hot paths (each message
  // received, each tick) call PublishSoon(), which does it at most once per
  // kPublishEvery; the tick timer (at most 40 ms apart) catches up on what a
  // skipped call left. A room or a seat the directory handed out is published
  // at once.
  void Publish();
  void PublishSoon();
  static constexpr std::chrono::milliseconds kPublishEvery{20};
  // The steady-clock moment of a server-clock time, for the tick-to-send figures.
  std::chrono::steady_clock::time_point RealOf(int64_t serverMs) const;
  double Quantile(double q);

  ServerContext& ctx_;
  boost::asio::io_context& io_;
  RoomsSettings settings_;
  boost::asio::steady_timer timer_;
  rooms::RoomService service_;
  std::unordered_map<rooms::ConnId, std::weak_ptr<WsSession>> sessions_;  // hub context only
  std::unordered_map<rooms::ConnId, int64_t> accounts_;                   // the account behind each, hub context only
  std::atomic<rooms::ConnId> next_{0};
  std::atomic<bool> stopped_{false};
  // Tick-to-send samples since the last scrape of the figures.
  std::mutex samplesMutex_;
  std::vector<uint64_t> histogram_;
  uint64_t samples_ = 0;
  double maxSample_ = 0;
  std::atomic<uint64_t> framesIn_{0}, framesOut_{0}, closes_{0};
  std::atomic<int64_t> connections_{0}, rooms_{0};
  std::unique_ptr<cluster::ClusterDirectory> cluster_;
  std::unordered_map<std::string, cluster::DirectoryRoom> published_;  // hub context only
  // Seats presented here whose take the directory may already have counted
  // while the player is not in the room yet; a room is published with them
  // as seated, or a stale count would open the room for one searcher too many.
  std::unordered_map<std::string, int> taking_;  // hub context only
  std::chrono::steady_clock::time_point lastPublish_{};  // hub context only
};

}  // namespace qs
