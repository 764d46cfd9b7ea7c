/*
 * Speaks the room service's JSON protocol over a replaceable transport. Connect opens it and says
 * hello; once Connected, the game joins or creates a room, and the Joined answer leads to InRoom.
 * Incoming messages pass through OnMessage, which updates players_ and views_ and calls the game's
 * callbacks. Own state goes the other way: WriteState keeps the latest and Flush sends what
 * changed. A connection lost inside a room is retried until the seat would have expired, and only
 * then is the room given up.
 */
#include "services/RoomClient.h"

#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/net/Url.h"
#include "engine/Scene.h"
#include "services/RoomServerMessage.h"

RoomClient* RoomClient::instance = nullptr;
std::function<std::unique_ptr<RoomTransport>()> RoomClient::makeTransport;
std::string RoomClient::defaultUrl = "ws://127.0.0.1:8790/rooms";

namespace {

using json = nlohmann::json;

// Seconds before each attempt to resume, 15.5 in all. ScheduleResume has the count of five written
// in, so both must change together.
constexpr double kResumeDelays[] = {0.5, 1, 2, 4, 8};

// The names are part of the protocol and have to match what the service reads.
json StateJson(const RoomViewState& s) {
  return {{"level", s.level}, {"myimage", s.myimage}, {"playerName", s.playerName}, {"myRank", s.myRank}};
}

}  // namespace

void RoomClient::Awake() { instance = this; }

void RoomClient::OnDestroy() {
  // Closed before the object goes, because the transport's events hold a pointer to it.
  if (transport_) transport_->Close();
  transport_.reset();
  if (instance == this) instance = nullptr;
}

static double Now(const qe::Component* c) { return c->scene() ? c->scene()->clock().realtimeSinceStartup() : 0; }

void RoomClient::Update() {
  if (disconnectPending_) {
    // Cleared before the callback, so that a disconnect caused inside the callback is kept for the
    // next frame.
    disconnectPending_ = false;
    if (onDisconnected) onDisconnected(disconnectCode_);
  }
  // However often state is written, it goes out at most once every flushSeconds.
  if (state_ == State::InRoom && Now(this) >= nextFlush_) {
    nextFlush_ = Now(this) + flushSeconds;
    Flush();
  }
}

bool RoomClient::Reachable() const {
  const qe::Platform& p = qe::Platform::Get();
  if (auto forced = p.forcedNetwork()) return *forced;
  std::optional<qe::net::Url> u = qe::net::Url::Parse(url);
  return (u && u->IsLoopback()) || p.IsNetworkReachable();
}

// Works only from Idle, so a second call during a search or in a room is ignored. The redirect
// count starts over here, which makes its limit hold per search.
void RoomClient::Connect(const std::string& gameVersion) {
  if (state_ != State::Idle) return;
  gameVersion_ = gameVersion;
  state_ = State::Connecting;
  connectUrl_ = url;
  redirect_.reset();
  redirects_ = 0;
  Open();
}

void RoomClient::Open() {
  if (!makeTransport) {
    qe::LogWarning("rooms: no connection to the room service in this build");
    state_ = State::Idle;
    // With no transport the game hears of it as of any other disconnect, in the next Update, with
    // code 0.
    disconnectPending_ = true;
    disconnectCode_ = 0;
    return;
  }
  if (transport_) transport_->Close();
  transport_ = makeTransport();
  RoomTransport::Events ev;
  ev.onOpen = [this] { OnOpen(); };
  ev.onMessage = [this](const std::string& text) { OnMessage(text); };
  ev.onClose = [this](int code, const std::string& reason) {
    qe::LogInfo("rooms: connection closed (" + std::to_string(code) + " " + reason + ")");
    OnClose(code);
  };
  // connectUrl_ may name a server reached by redirect. Resuming goes through here too, so it
  // returns to the server that holds the room and not to the first one.
  transport_->Open(connectUrl_.empty() ? url : connectUrl_, std::move(ev));
}

void RoomClient::Send(const json& message) {
  // Text that isn't valid UTF-8, such as a damaged player name, would make dump throw; the bad
  // bytes are replaced instead.
  if (transport_) transport_->Send(message.dump(-1, ' ', false, json::error_handler_t::replace));
}

void RoomClient::OnOpen() {
  Send({{"t", "hello"}, {"v", 1}, {"gameVersion", gameVersion_}, {"name", guestName}, {"avatar", guestAvatar}});
}

bool RoomClient::JoinRandomRoom() {
  if (state_ != State::Connected) return false;
  Send({{"t", "joinRandom"}, {"req", ++req_}});
  return true;
}

void RoomClient::CreateRoom(int maxPlayers, int playerTtlMs) {
  if (state_ != State::Connected) return;
  // Both values are kept: a redirect repeats the createRoom request with them, and the lifetime
  // also limits how long resuming is tried.
  playerTtlMs_ = playerTtlMs;
  maxPlayers_ = maxPlayers;
  Send({{"t", "createRoom"}, {"req", ++req_}, {"maxPlayers", maxPlayers}, {"playerTtlMs", playerTtlMs}});
}

void RoomClient::Disconnect() {
  if (state_ == State::Idle && !resuming_) return;
  // The leave goes out before the close, so the service can tell a player who left from one whose
  // connection dropped.
  if (state_ == State::InRoom) Send({{"t", "leave"}});
  if (transport_) transport_->Close();
  transport_.reset();
  resuming_ = false;
  CancelInvoke("resume");
  // 1000 is the WebSocket code for a normal close.
  LoseRoom(1000);
}

// Leaves every trace of the room: the objects go, then "disconnected" is told
// on the next frame (as the service would answer a disconnect).
void RoomClient::LoseRoom(int code) {
  state_ = State::Idle;
  // The ids are copied and all room state is cleared before the callbacks run, so a callback
  // already finds the client out of the room and can't disturb the loop.
  std::vector<int> views;
  for (const auto& [id, v] : views_) views.push_back(id);
  views_.clear();
  written_.clear();
  sent_.clear();
  pendingSpawns_.clear();
  players_.clear();
  room_.clear();
  session_.clear();
  match_.clear();
  // The next search starts again at the configured server, not where a redirect led.
  connectUrl_ = url;
  redirect_.reset();
  actor_ = master_ = 0;
  open_ = false;
  for (int id : views)
    if (onDespawned) onDespawned(id);
  disconnectPending_ = true;
  disconnectCode_ = code;
}

void RoomClient::SetOpen(bool open) {
  if (state_ != State::InRoom || !IsMasterClient() || open_ == open) return;
  open_ = open;  // the service confirms with openChanged
  Send({{"t", "setOpen"}, {"open", open}});
}

void RoomClient::RpcAll(int view, const std::string& method, const json& args) {
  if (state_ != State::InRoom) return;
  Send({{"t", "rpc"}, {"view", view}, {"method", method}, {"target", "all"}, {"args", args}});
}

void RoomClient::Instantiate(const std::string& prefab, std::function<void(int)> bound) {
  if (state_ != State::InRoom) return;
  // Filed under the request number before sending; Spawned finds it by the same number and passes
  // it the new view's id. If the room is lost first, it is dropped without being called.
  pendingSpawns_[++req_] = std::move(bound);
  Send({{"t", "instantiate"}, {"req", req_}, {"prefab", prefab}, {"pos", {0, 5, 0}}, {"group", 0}});
}

void RoomClient::WriteState(int view, const RoomViewState& state) {
  // Only the player's own views are taken. The count check comes first because operator[] would
  // add an empty view for an unknown id. A later write replaces an earlier one that wasn't sent
  // yet.
  if (view > 0 && views_.count(view) && views_[view].owner == actor_) written_[view] = state;
}

void RoomClient::Flush() {
  // While the seat is being taken back the writes stay in written_, and go out after the room is
  // joined again.
  if (resuming_) return;
  for (const auto& [view, s] : written_) {
    auto it = sent_.find(view);
    // A state equal to the last one sent is not repeated.
    if (it != sent_.end() && it->second == s) continue;
    Send({{"t", "state"}, {"view", view}, {"d", StateJson(s)}});
    sent_[view] = s;
  }
}

void RoomClient::BotMatch(int bots) {
  if (state_ == State::InRoom) Send({{"t", "botMatch"}, {"bots", bots}});
}

void RoomClient::BotResult(bool won) {
  if (state_ != State::InRoom) return;
  // The verdict ends the match on the server: the last solve it rests on goes first.
  Flush();
  Send({{"t", "botResult"}, {"won", won}});
}

void RoomClient::OnMessage(const std::string& text) {
  RoomServerMessage m;
  std::string why;
  if (!RoomServerMessage::Decode(text, m, why)) return qe::LogWarning("rooms: a message refused: " + why);
  using T = RoomServerMessage::Type;
  switch (m.type) {
    case T::Connected:
      // The service's answer to hello on a resumed connection: ask for the old seat. state_ stays
      // Connecting until Joined arrives, and the game isn't told it connected again.
      if (resuming_) return Send({{"t", "resume"}, {"room", room_}, {"session", session_}});
      state_ = State::Connected;
      account_ = m.account;
      if (redirect_) {
        // Sent on by the first server: take the seat it reserved here, or
        // make the room here. The game already asked; it hears the answer.
        Redirect r = *redirect_;
        // Cleared before the request, so a later Connected isn't taken for the end of this
        // redirect.
        redirect_.reset();
        if (r.create)
          Send({{"t", "createRoom"}, {"req", ++req_}, {"maxPlayers", maxPlayers_}, {"playerTtlMs", playerTtlMs_},
                {"here", true}});
        else
          Send({{"t", "joinRoom"}, {"req", ++req_}, {"room", r.room}, {"seat", r.seat}});
        return;
      }
      if (onConnectedToMaster) onConnectedToMaster();
      return;
    case T::JoinRandomFailed:
      if (onJoinRandomFailed) onJoinRandomFailed();
      return;
    case T::CreateRoomFailed:
    case T::JoinRoomFailed:
      // Both failures share one callback: joinRoom is sent only after a redirect, and the game
      // never asked for that step itself.
      if (onCreateRoomFailed) onCreateRoomFailed();
      return;
    case T::Joined: return Joined(m);
    case T::PlayerJoined:
      players_.push_back({m.players.front().actor, m.players.front().id, m.players.front().name, true});
      if (onPlayerEntered) onPlayerEntered(m.actor);
      return;
    case T::PlayerReturned:
      for (auto& p : players_)
        if (p.actor == m.actor) p.active = true;
      return;
    case T::PlayerLeft:
      for (auto it = players_.begin(); it != players_.end(); ++it)
        if (it->actor == m.actor) {
          // An inactive player keeps the entry, so PlayerReturned can mark it active again. The
          // break below is needed as well, because erase makes the iterator invalid.
          if (m.inactive) it->active = false;
          else players_.erase(it);
          break;
        }
      if (onPlayerLeft) onPlayerLeft(m.actor);
      return;
    case T::MasterChanged:
      master_ = m.actor;
      if (onMasterClientSwitched) onMasterClientSwitched(master_);
      return;
    case T::OpenChanged: open_ = m.open; return;
    case T::Spawned: return Spawned(m.views.front(), m.req);
    case T::Despawned: return Despawn(m.views.front().view);
    case T::Patch: return Patch(m);
    case T::Rpc:
      // Remembering the match lets Joined see, after a resume, whether one began while the device
      // was away.
      match_ = m.match;
      if (onRpc) onRpc(m.method, m.args);
      return;
    case T::MatchResult: {
      MatchOutcome o;
      o.match = m.match;
      o.botMatch = m.botMatch;
      o.ranking = m.ranking;
      o.won = m.won;
      o.coins = m.coins;
      if (onMatchResult) onMatchResult(o);
      return;
    }
    case T::Error:
      qe::LogWarning("rooms: the service refused a request: " + m.code);
      // The seat is gone, so further tries would be useless. The game gets 4000, the same code as
      // when the time to resume runs out.
      if (resuming_ && m.code == "noSeat") {
        resuming_ = false;
        if (transport_) transport_->Close();
        transport_.reset();
        LoseRoom(4000);
      }
      return;
    case T::Wallet:
      if (onWallet) onWallet(m.wallet);
      return;
    case T::Redirect: return FollowRedirect(m);
    case T::Unknown:
      return;
  }
}

// The room (or the place for a new one) is on another server: connect there.
// At most two hops per search, so two servers can never bounce a player.
void RoomClient::FollowRedirect(const RoomServerMessage& m) {
  // No reserved seat means the room is to be created on the other server.
  const bool create = m.seat.empty();
  std::optional<qe::net::Url> target = qe::net::Url::Parse(m.url);
  // The hops are counted only once the earlier checks pass, and the third in one search is
  // refused. The connection to the present server stays open then, and the game hears that no room
  // was made.
  if (state_ != State::Connected || !target || ++redirects_ > 2 || (!create && m.room.empty())) {
    qe::LogWarning("rooms: a redirect not followed (" + m.url + ")");
    if (onCreateRoomFailed) onCreateRoomFailed();
    return;
  }
  qe::LogInfo("rooms: sent on to " + m.url);
  redirect_ = Redirect{m.room, m.seat, create};
  connectUrl_ = m.url;
  state_ = State::Connecting;
  Open();
}

void RoomClient::Joined(const RoomServerMessage& m) {
  // Read before it is cleared, since the steps below differ between a first join and a resume.
  bool resumed = resuming_;
  resuming_ = false;
  CancelInvoke("resume");
  state_ = State::InRoom;
  room_ = m.room;
  session_ = m.session;
  actor_ = m.actor;
  master_ = m.master;
  open_ = m.open;
  // A negative value leaves the lifetime kept by CreateRoom in force.
  if (m.playerTtlMs >= 0) playerTtlMs_ = m.playerTtlMs;
  // A match that started while this device was away: its start is replayed
  // once the objects are back (the service does not send it again).
  const bool missedStart = resumed && match_.empty() && !m.match.empty() && !m.args.empty();
  // Must come after missedStart is worked out, which depends on match_ still being empty.
  if (!m.match.empty()) match_ = m.match;
  players_.clear();
  for (const auto& p : m.players) players_.push_back({p.actor, p.id, p.name, p.active});
  // The snapshot: new objects spawn, vanished ones go, the rest take its state.
  std::map<int, View> seen;
  for (const auto& v : m.views) seen[v.view] = View{v.view, v.owner, v.prefab, v.state};
  for (auto it = views_.begin(); it != views_.end();) {
    if (!seen.count(it->first)) {
      int id = it->first;
      // The view is erased before the callback, so the game no longer finds it among the views;
      // erase gives the next position to go on from.
      it = views_.erase(it);
      if (onDespawned) onDespawned(id);
    } else {
      ++it;
    }
  }
  for (const auto& [id, v] : seen) {
    bool known = views_.count(id) > 0;
    views_[id] = v;
    // The view is replaced with the service's copy, but no callback is made, so the game's own
    // object isn't set back to an older state.
    if (v.owner == actor_) continue;  // own objects keep what this device wrote
    if (!known && onSpawned) onSpawned(v);
    else if (known && onViewState) onViewState(id, v.state);
  }
  // Told after the views, so the objects already in the room exist when the game reacts. A resume
  // doesn't count as a new join.
  if (!resumed && onJoinedRoom) onJoinedRoom();
  if (resumed) sent_.clear();  // send the own state again
  if (m.ranks && onRanks && resumed) onRanks(*m.ranks);
  // Passed on as if the service had just sent it, and last, because it needs the objects in place.
  if (missedStart && onRpc) onRpc("RemoveLoading", m.args);
}

void RoomClient::Spawned(const RoomServerMessage::View& sv, int req) {
  View v{sv.view, sv.owner, sv.prefab, sv.state};
  views_[v.view] = v;
  // An own object answers the waiting Instantiate call in place of onSpawned. The entry is erased
  // before the call, so the callback can safely ask for another object.
  if (v.owner == actor_) {
    auto it = pendingSpawns_.find(req);
    if (it != pendingSpawns_.end()) {
      auto bound = std::move(it->second);
      pendingSpawns_.erase(it);
      if (bound) bound(v.view);
    }
    return;
  }
  if (onSpawned) onSpawned(v);
}

void RoomClient::Despawn(int view) {
  // For an unknown id erase gives 0, so the game is never told twice that a view went.
  if (!views_.erase(view)) return;
  written_.erase(view);
  sent_.erase(view);
  if (onDespawned) onDespawned(view);
}

void RoomClient::Patch(const RoomServerMessage& m) {
  for (const auto& [id, change] : m.changes) {
    auto it = views_.find(id);
    if (it == views_.end()) continue;
    // The change is laid over the stored state and the result kept, also for own views, though for
    // those the game isn't told.
    it->second.state = change.ApplyTo(it->second.state);
    if (it->second.owner != actor_ && onViewState) onViewState(id, it->second.state);
  }
  if (m.ranks && onRanks) onRanks(*m.ranks);
}

void RoomClient::OnClose(int code) {
  transport_.reset();
  // A drop in the room starts resuming, and a failed attempt lands here again. droppedAt_ is set
  // only at the first drop, so further failures don't stretch the time allowed. Outside a room
  // there is no seat to save, and the close ends the connection.
  if (state_ == State::InRoom || resuming_) {
    if (!resuming_) {
      resuming_ = true;
      resumeTry_ = 0;
      droppedAt_ = Now(this);
      state_ = State::Connecting;
    }
    ScheduleResume();
    return;
  }
  LoseRoom(code);
}

// Tries to take the seat back while the room still holds it.
void RoomClient::ScheduleResume() {
  // Gives up when the tries run out or the next one would come after the seat expires. With
  // playerTtlMs_ at 10000, waits of 0.5, 1, 2 and 4 seconds reach 7.5; a further 8 would pass 10,
  // so the room is lost then, without waiting.
  double delay = resumeTry_ < 5 ? kResumeDelays[resumeTry_] : -1;
  if (delay < 0 || Now(this) + delay - droppedAt_ > playerTtlMs_ / 1000.0) {
    resuming_ = false;
    LoseRoom(4000);
    return;
  }
  ++resumeTry_;
  // The flag is checked again when the delay ends, because the player may have disconnected in the
  // meantime.
  Invoke("resume", delay, [this] {
    if (resuming_) Open();
  });
}
