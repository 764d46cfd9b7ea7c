#pragma once
// The realtime room service's client, as the multiplayer mode uses it: connect
// with the game version, join a random room or create one, the master client,
// the open flag, remote calls to all, networked objects and their 20 Hz
// synchronised state. Events arrive on the main thread, through the callbacks.
//
// A dropped connection inside a room is resumed silently (retries at 0.5, 1, 2,
// 4 and 8 s within the room's time-to-live); only when that fails does the game
// hear "disconnected", and every networked object is despawned with it.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Component.h"
#include "services/RoomServerMessage.h"
#include "services/RoomTransport.h"
#include "services/RoomViewState.h"

class RoomClient : public qe::Component {
 public:
  struct Player {
    int actor = 0;
    std::string id, name;
    bool active = true;
  };
  struct View {
    int view = 0;
    int owner = 0;
    std::string prefab;
    RoomViewState state;
  };
  struct MatchOutcome {
    std::string match;
    bool won = false;
    int coins = 0;
    bool botMatch = false;
    nlohmann::json ranking;
  };

  static RoomClient* instance;
  // Makes the connection; installed by the app (WebSocket) or by tests.
  static std::function<std::unique_ptr<RoomTransport>()> makeTransport;

  // The room service every new client connects to; the app's server setting.
  static std::string defaultUrl;
  std::string url = defaultUrl;  // "ws://host:port/rooms"
  std::string guestName;       // proposed in the hello: a guest's name and avatar
  int guestAvatar = 0;
  double flushSeconds = 0.05;  // how often changed object state is sent

  // Events.
  std::function<void()> onConnectedToMaster, onJoinRandomFailed, onCreateRoomFailed, onJoinedRoom;
  std::function<void(int code)> onDisconnected;
  std::function<void(int actor)> onMasterClientSwitched, onPlayerEntered, onPlayerLeft;
  std::function<void(const View&)> onSpawned;  // another player's object
  std::function<void(int view)> onDespawned;
  std::function<void(int view, const RoomViewState& state)> onViewState;
  std::function<void(int ranks)> onRanks;
  std::function<void(const std::string& method, const nlohmann::json& args)> onRpc;
  std::function<void(const MatchOutcome&)> onMatchResult;
  // The account's balance after the server paid a match ({balance, walletVersion}).
  std::function<void(const nlohmann::json&)> onWallet;

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  // Connects and says hello; onConnectedToMaster follows.
  void Connect(const std::string& gameVersion);
  // Whether the room service can be reached: a forced setting wins; a service on
  // this machine needs no network interface.
  bool Reachable() const;
  bool IsConnected() const { return state_ == State::Connected || state_ == State::InRoom || resuming_; }
  bool InRoom() const { return state_ == State::InRoom || resuming_; }
  // False when the request could not be sent (not connected, or already in a room).
  bool JoinRandomRoom();
  void CreateRoom(int maxPlayers, int playerTtlMs);
  // Leaves the room and closes; onDisconnected follows on the next frame.
  void Disconnect();

  // The current room.
  const std::string& RoomId() const { return room_; }
  int PlayerCount() const { return int(players_.size()); }
  const std::vector<Player>& Players() const { return players_; }
  bool IsOpen() const { return open_; }
  void SetOpen(bool open);
  bool IsMasterClient() const { return InRoom() && master_ == actor_; }
  int Master() const { return master_; }
  int LocalActor() const { return actor_; }
  const std::string& MatchId() const { return match_; }
  // The server's account of this player (0 when it has none).
  long long PlayerAccount() const { return account_; }

  // A remote call to every device of the room, this one included.
  void RpcAll(int view, const std::string& method, const nlohmann::json& args);
  // Creates a networked object owned by this device; `bound` gets its view id.
  void Instantiate(const std::string& prefab, std::function<void(int view)> bound);
  // The latest state of an owned object; sent at the next flush when it changed.
  void WriteState(int view, const RoomViewState& state);
  // The room is filled with bots (sent before the match's RemoveLoading), and
  // this device's verdict of that bot match.
  void BotMatch(int bots);
  void BotResult(bool won);

 private:
  enum class State { Idle, Connecting, Connected, InRoom };
  void Open();
  void Send(const nlohmann::json& message);
  void OnOpen();
  void OnMessage(const std::string& text);
  void OnClose(int code);
  void Joined(const RoomServerMessage& m);
  void Patch(const RoomServerMessage& m);
  void Spawned(const RoomServerMessage::View& v, int req);
  void Despawn(int view);
  void LoseRoom(int code);
  void FollowRedirect(const RoomServerMessage& m);
  void Flush();
  void ScheduleResume();

  State state_ = State::Idle;
  std::unique_ptr<RoomTransport> transport_;
  // The server this connection goes to: `url`, or the one a redirect named
  // (which holds the room, so a resume goes there too).
  std::string connectUrl_;
  // A redirect being followed: present the seat, or create the room there.
  struct Redirect {
    std::string room, seat;
    bool create = false;
  };
  std::optional<Redirect> redirect_;
  int redirects_ = 0;
  int maxPlayers_ = 4;
  std::string gameVersion_;
  int req_ = 0;
  // Room.
  std::string room_, session_, match_;
  int actor_ = 0, master_ = 0;
  long long account_ = 0;
  bool open_ = false;
  int playerTtlMs_ = 60000;
  std::vector<Player> players_;
  std::map<int, View> views_;
  std::map<int, std::function<void(int)>> pendingSpawns_;  // by request id
  std::map<int, RoomViewState> written_, sent_;            // owned views
  double nextFlush_ = 0;
  // Resume after a drop.
  bool resuming_ = false;
  int resumeTry_ = 0;
  double droppedAt_ = 0;
  bool disconnectPending_ = false;
  int disconnectCode_ = 0;
};
