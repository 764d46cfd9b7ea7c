/*
 * Runs one room: seats, networked views, one match and the messages they cause. Client messages
 * enter through Handle, which finds the sender's seat and picks a handler that refuses or changes
 * state. Joins, drops, spawns and match results go out at once, while rank and level changes only
 * set dirty bits that Tick gathers into a patch. Rpc starts the match; WriteState, BotResult,
 * Remove or CheckMatchEnd can end it through EndMatch. match_ stays set afterwards, so a room
 * holds one match.
 */
#include "rooms/Room.h"

#include <algorithm>
#include <cmath>

namespace rooms {

using json = nlohmann::json;

// The phase is folded into one tick period: with tickMs 100, a phaseMs of 250 puts the first tick
// 50 ms after nowMs. Requested options are then forced into the policy's limits, so 0 seats
// becomes 1.
Room::Room(std::string id, std::string gameVersion, RoomOptions options, const RoomPolicy& policy, Outbox& out,
           MatchSink* sink, int64_t nowMs, int64_t phaseMs)
    : id_(std::move(id)),
      gameVersion_(std::move(gameVersion)),
      options_(options),
      policy_(policy),
      out_(out),
      sink_(sink),
      nextTickMs_(nowMs + phaseMs % std::max<int64_t>(policy.tickMs, 1)) {
  options_.maxPlayers = std::clamp(options_.maxPlayers, 1, policy_.maxPlayers);
  options_.playerTtlMs = std::clamp<int64_t>(options_.playerTtlMs, 0, policy_.maxPlayerTtlMs);
}

Room::Member* Room::Find(int actor) {
  for (auto& m : members_)
    if (m.actor == actor) return &m;
  return nullptr;
}

const Room::Member* Room::Find(int actor) const { return const_cast<Room*>(this)->Find(actor); }

// A dropped seat keeps its old conn, so inactive members are skipped here; they catch up from the
// Snapshot sent on Resume.
void Room::SendTo(const Member& m, const Frame& frame) {
  if (m.active) out_.Send(m.conn, frame);
}

void Room::SendTo(const Member& m, const json& message) { SendTo(m, MakeFrame(message)); }

void Room::Broadcast(const json& message, int except) {
  Frame f = MakeFrame(message);
  for (const auto& m : members_)
    if (m.actor != except) SendTo(m, f);
}

void Room::Refuse(const Member& m, int req, const std::string& code, const std::string& why) {
  out_.Log("room " + id_ + ": refused from actor " + std::to_string(m.actor) + " (" + m.who.id + "): " + code +
           (why.empty() ? "" : ": " + why));
  SendTo(m, ErrorMessage(req, code));
}

json Room::PlayerJson(const Member& m) const {
  return {{"actor", m.actor}, {"id", m.who.id},   {"name", m.who.name},
          {"avatar", m.who.avatar}, {"bot", false}, {"active", m.active}};
}

json Room::Snapshot(const Member& to) const {
  json players = json::array(), views = json::array();
  for (const auto& m : members_) players.push_back(PlayerJson(m));
  for (const auto& [id, v] : views_)
    views.push_back({{"view", id}, {"owner", v.owner}, {"prefab", v.prefab}, {"state", ViewStateJson(v.state)}});
  json j = {{"t", "joined"},        {"room", id_},       {"actor", to.actor},  {"master", master_},
            {"open", open_},        {"maxPlayers", options_.maxPlayers},    {"playerTtlMs", options_.playerTtlMs},
            {"session", to.session}, {"players", players}, {"views", views}, {"ranks", ranks_}};
  if (match_) j["match"] = match_->id;
  // A seat taken back during a match may have missed its start, which is
  // never sent again: the snapshot carries the levels.
  if (match_ && !match_->ended) j["levels"] = match_->levels;
  return j;
}

// Checks neither capacity nor open state; callers do that before seating. The member is added
// first so that its own snapshot lists it, and the others hear playerJoined without the session
// token.
int Room::Join(ConnId conn, const Identity& who, const std::string& session, int64_t nowMs) {
  Member m;
  m.actor = nextActor_++;
  m.who = who;
  m.conn = conn;
  m.session = session;
  members_.push_back(m);
  if (!master_) master_ = m.actor;
  const Member& seated = members_.back();
  SendTo(seated, Snapshot(seated));
  json joined = PlayerJson(seated);
  joined["t"] = "playerJoined";
  Broadcast(joined, seated.actor);
  return seated.actor;
}

// Returns the actor, or 0 when no seat has this token or the account differs. An empty token
// matches nothing. A seat that is still active is taken over as well, but then playerReturned is
// not sent.
int Room::Resume(const std::string& session, int64_t account, ConnId conn, int64_t nowMs) {
  for (auto& m : members_) {
    if (m.session != session || session.empty()) continue;
    if (m.who.account != account) return 0;
    m.conn = conn;
    bool wasInactive = !m.active;
    m.active = true;
    SendTo(m, Snapshot(m));
    if (wasInactive) Broadcast({{"t", "playerReturned"}, {"actor", m.actor}}, m.actor);
    // The old master may be inactive, or its seat removed while nobody else was active, so Find
    // can return null; the returning player then takes over.
    const Member* boss = Find(master_);
    if (!boss || !boss->active) {
      master_ = m.actor;
      Broadcast({{"t", "masterChanged"}, {"actor", master_}});
    }
    return m.actor;
  }
  return 0;
}

void Room::Leave(int actor, int64_t nowMs) { Remove(actor, nowMs); }

// Keeps the seat for playerTtlMs so Resume can take it back; Tick removes it afterwards. With a
// TTL of 0 it goes at once, and the others get playerLeft twice, first with inactive true and then
// false.
void Room::Drop(int actor, int64_t nowMs) {
  Member* m = Find(actor);
  if (!m || !m->active) return;
  m->active = false;
  m->droppedMs = nowMs;
  Broadcast({{"t", "playerLeft"}, {"actor", actor}, {"inactive", true}});
  if (master_ == actor) ElectMaster();
  if (options_.playerTtlMs == 0) Remove(actor, nowMs);
}

void Room::Remove(int actor, int64_t nowMs) {
  auto it = std::find_if(members_.begin(), members_.end(), [&](const Member& m) { return m.actor == actor; });
  if (it == members_.end()) return;
  // The seat goes first: the leaver then gets none of the messages below, and EndMatch counts it
  // among the gone.
  members_.erase(it);
  for (auto v = views_.begin(); v != views_.end();) {
    if (v->second.owner == actor) {
      Broadcast({{"t", "despawned"}, {"view", v->first}});
      v = views_.erase(v);
    } else {
      ++v;
    }
  }
  Broadcast({{"t", "playerLeft"}, {"actor", actor}, {"inactive", false}});
  if (master_ == actor) ElectMaster();
  if (match_ && !match_->ended) {
    if (botMatch_ && match_->players.count(actor)) EndMatch(nowMs);  // the one human gave up
    else CheckMatchEnd(nowMs);
  }
}

// The master passes at once to the lowest active actor; with nobody active it
// stays where it is until someone comes back.
void Room::ElectMaster() {
  // members_ is in join order and actor numbers only grow, so the first active one is the lowest.
  // Master 0 means none, which lets the next Join claim it.
  for (const auto& m : members_)
    if (m.active) {
      master_ = m.actor;
      Broadcast({{"t", "masterChanged"}, {"actor", master_}});
      return;
    }
  if (members_.empty()) master_ = 0;
}

void Room::CloseRoom() {
  if (!open_) return;
  open_ = false;
  Broadcast({{"t", "openChanged"}, {"open", false}});
}

void Room::Handle(int actor, const ClientMessage& msg, int64_t nowMs) {
  Member* m = Find(actor);
  if (!m) return;
  using T = ClientMessage::Type;
  switch (msg.type) {
    case T::SetOpen: return SetOpen(*m, msg);
    case T::Instantiate: return Instantiate(*m, msg);
    case T::State: return WriteState(*m, msg, nowMs);
    case T::Rpc: return Rpc(*m, msg, nowMs);
    case T::BotMatch: return BotMatch(*m, msg);
    case T::BotResult: return BotResult(*m, msg, nowMs);
    default: return Refuse(*m, msg.req, "inRoom", "not a message for a seated player");
  }
}

void Room::SetOpen(Member& m, const ClientMessage& msg) {
  if (m.actor != master_) return Refuse(m, msg.req, "notMaster", "setOpen");
  if (msg.open && match_) return Refuse(m, msg.req, "matchStarted", "a room holds one match");
  if (msg.open == open_) return;
  if (!msg.open) return CloseRoom();
  open_ = true;
  Broadcast({{"t", "openChanged"}, {"open", true}});
}

void Room::Instantiate(Member& m, const ClientMessage& msg) {
  if (msg.prefab.empty()) return Refuse(m, msg.req, "badPrefab", "no prefab name");
  int& count = viewCounter_[m.actor];
  int owned = int(std::count_if(views_.begin(), views_.end(), [&](const auto& v) { return v.second.owner == m.actor; }));
  if (owned >= policy_.maxViewsPerActor) return Refuse(m, msg.req, "tooManyViews", "");
  NetView v;
  // Actor 3's second view is 3002. The counter never goes back and actor numbers are not reused,
  // so ids stay unique while each actor makes fewer than 1000 views.
  v.view = m.actor * 1000 + ++count;
  v.owner = m.actor;
  v.prefab = msg.prefab;
  // Names and pictures are the server's identity of the owner, never the device's word.
  v.state.myimage = m.who.id;
  v.state.playerName = ShortName(m.who.name);
  views_[v.view] = v;
  json spawned = {{"t", "spawned"}, {"view", v.view}, {"owner", v.owner}, {"prefab", v.prefab},
                  {"state", ViewStateJson(v.state)}};
  Broadcast(spawned, m.actor);
  spawned["req"] = msg.req;
  SendTo(m, spawned);
}

// All checks come before the first write, so a refused message changes nothing. A field missing
// from the mask keeps its current value: going from rank 2 to 3 without a level leaves 0.2 against
// the required 0.3 and is refused as badLevel.
void Room::WriteState(Member& m, const ClientMessage& msg, int64_t nowMs) {
  if (msg.writesRanks) return Refuse(m, msg.req, "ranksServerOwned", "a write to Ranks");
  auto it = views_.find(msg.view);
  if (it == views_.end()) return Refuse(m, msg.req, "noView", std::to_string(msg.view));
  NetView& v = it->second;
  if (v.owner != m.actor) return Refuse(m, msg.req, "notOwner", "view " + std::to_string(msg.view));
  int rank = (msg.fields & kRank) ? msg.state.myRank : v.state.myRank;
  if (rank != v.state.myRank) {
    bool running = match_ && !match_->ended;
    if (rank != v.state.myRank + 1) return Refuse(m, msg.req, "badRank", "myRank " + std::to_string(rank));
    if (!running) return Refuse(m, msg.req, "noMatch", "a solve outside a match");
    if (nowMs - m.lastSolveMs < policy_.minSolveGapMs)
      return Refuse(m, msg.req, "tooFast", std::to_string(nowMs - m.lastSolveMs) + " ms after the last");
  }
  float level = (msg.fields & kLevel) ? msg.state.level : v.state.level;
  if (std::fabs(level - rank / 10.0) > 0.001) return Refuse(m, msg.req, "badLevel", std::to_string(level));
  if (rank != v.state.myRank) {
    v.state.myRank = rank;
    m.lastSolveMs = nowMs;
    v.dirty |= kRank;
    if (match_->players.count(m.actor)) match_->players[m.actor].solved = rank;
  }
  if (level != v.state.level) {
    v.state.level = level;
    v.dirty |= kLevel;
  }
  // The solved count is stored above, so the result includes the tenth. match_ can be read here
  // since a rank rises only during a match and match_ is not cleared.
  if (rank >= 10 && !match_->ended) {  // the first to ten ends the match for everyone
    ranks_ = 0;
    ranksDirty_ = true;
    EndMatch(nowMs);
  }
}

void Room::Rpc(Member& m, const ClientMessage& msg, int64_t nowMs) {
  if (msg.method != "RemoveLoading") return Refuse(m, msg.req, "unknownMethod", msg.method);
  if (!msg.target.empty() && msg.target != "all") return Refuse(m, msg.req, "badTarget", msg.target);
  if (m.actor != master_) return Refuse(m, msg.req, "notMaster", "RemoveLoading");
  if (match_) return Refuse(m, msg.req, "alreadyStarted", "a second RemoveLoading");
  std::vector<int> levels;
  std::string why;
  if (!MatchLevels(msg.args, levels, why)) return Refuse(m, msg.req, "badLevels", why);
  StartMatch(levels, nowMs);
  Broadcast({{"t", "rpc"}, {"from", m.actor}, {"view", msg.view}, {"method", msg.method},
             {"args", json::array({levels})}, {"match", match_->id}});
}

// Only marks and closes the room; the match itself still starts through RemoveLoading. Closing
// keeps the player alone.
void Room::BotMatch(Member& m, const ClientMessage& msg) {
  if (m.actor != master_) return Refuse(m, msg.req, "notMaster", "botMatch");
  if (match_) return Refuse(m, msg.req, "alreadyStarted", "botMatch");
  if (playerCount() != 1) return Refuse(m, msg.req, "notAlone", "bots only fill a room of one");
  if (msg.bots < 1 || msg.bots > policy_.maxBots) return Refuse(m, msg.req, "badBots", std::to_string(msg.bots));
  botMatch_ = true;
  bots_ = msg.bots;
  CloseRoom();
}

// One verdict is taken, won or lost. It is stored before EndMatch, which reads it; if the match
// has already ended, it is recorded without changing the result.
void Room::BotResult(Member& m, const ClientMessage& msg, int64_t nowMs) {
  if (!botMatch_ || !match_) return Refuse(m, msg.req, "noBotMatch", "");
  if (match_->botClaim) return Refuse(m, msg.req, "alreadyClaimed", "");
  match_->botClaim = msg.won;
  if (!match_->ended) EndMatch(nowMs);
}

void Room::StartMatch(std::vector<int> levels, int64_t nowMs) {
  CloseRoom();  // atomically with the relay: no join can land after the start
  Match match;
  // Room "r-12" gives "m-12-1" for its first match; an id without a hyphen is used whole, because
  // npos + 1 wraps to 0.
  match.id = "m-" + id_.substr(id_.find('-') + 1) + "-" + std::to_string(++matchCount_);
  match.levels = std::move(levels);
  match.startedMs = nowMs;
  for (auto& mem : members_) {
    mem.lastSolveMs = nowMs;
    MatchPlayer p;
    p.actor = mem.actor;
    p.account = mem.who.account;
    p.id = mem.who.id;
    p.name = mem.who.name;
    match.players[mem.actor] = p;
  }
  match_ = std::move(match);
  ranks_ = 4;
  ranksDirty_ = true;
}

// Counts views, not members: a dropped player's view still counts until the seat is removed, so a
// short disconnect does not end the match.
int Room::PlayerObjects() const {
  return int(std::count_if(views_.begin(), views_.end(), [](const auto& v) { return v.second.prefab == "Player"; }));
}

// With matchMs 60000 and matchGraceMs 5000 a match ends 65 s after its start, a bot match after 71
// s. Without bots it also ends below two Player views, so both must be up before the start or the
// next tick ends it.
void Room::CheckMatchEnd(int64_t nowMs) {
  if (!match_ || match_->ended) return;
  int64_t end = match_->startedMs + policy_.matchMs + policy_.matchGraceMs;
  // The lone device of a bot match reports its verdict at its bell; give it time.
  if (botMatch_) end += policy_.matchMs / 10;
  if (nowMs >= end || (!botMatch_ && PlayerObjects() < 2)) EndMatch(nowMs);
}

// Callers make sure that match_ is set and not yet ended, as the result must go out once.
void Room::EndMatch(int64_t nowMs) {
  Match& match = *match_;
  match.ended = true;
  MatchResult r;
  r.match = match.id;
  r.room = id_;
  r.levels = match.levels;
  r.botMatch = botMatch_;
  r.bots = bots_;
  r.startedMs = match.startedMs;
  r.endedMs = nowMs;
  std::vector<MatchPlayer> present, gone;
  // A dropped player whose seat remains counts as present and can win; those removed are listed
  // last and skip the winner step.
  for (auto& [actor, p] : match.players) (Find(actor) ? present : gone).push_back(p);
  std::stable_sort(present.begin(), present.end(), [](auto& a, auto& b) { return a.solved > b.solved; });
  int top = present.empty() ? 0 : present.front().solved;
  // Solved counts of 7, 7 and 4 make two winners with 14 coins each and nothing for the third; if
  // nobody solved any, nobody wins. A bot match at 6 needs a won claim, at 10 it does not.
  for (auto& p : present) {
    // Every player tied at the top wins, as each of their devices shows; a bot
    // match is won only when the device says so (the bots' count is its own).
    p.winner = top > 0 && p.solved == top && (!botMatch_ || match.botClaim.value_or(false) || p.solved >= 10);
    p.coins = p.winner ? 2 * p.solved : 0;
    p.opId = match.id + ":" + std::to_string(p.actor);
  }
  r.players = present;
  r.players.insert(r.players.end(), gone.begin(), gone.end());
  json ranking = json::array();
  for (const auto& p : r.players) ranking.push_back({{"actor", p.actor}, {"solved", p.solved}, {"winner", p.winner}});
  for (const auto& mem : members_) {
    auto it = std::find_if(r.players.begin(), r.players.end(), [&](auto& p) { return p.actor == mem.actor; });
    json you = it == r.players.end() ? json{{"won", false}, {"coins", 0}} : json{{"won", it->winner}, {"coins", it->coins}};
    SendTo(mem, json{{"t", "matchResult"}, {"match", match.id}, {"botMatch", botMatch_}, {"ranking", ranking}, {"you", you}});
  }
  if (sink_) sink_->MatchEnded(r);
}

void Room::Tick(int64_t nowMs) {
  if (nowMs < nextTickMs_) return;
  // With a period of 100, a tick due at 1030 but run at 1250 does one round of work and moves on
  // to 1330; missed ticks are skipped, not replayed. The loop needs a tickMs above 0 to end.
  int64_t scheduled = nextTickMs_;
  // Drift-free: the next tick is a whole number of periods after the first.
  while (nextTickMs_ <= nowMs) nextTickMs_ += policy_.tickMs;
  ++tick_;
  std::vector<int> expired;
  for (const auto& m : members_)
    if (!m.active && nowMs - m.droppedMs >= options_.playerTtlMs) expired.push_back(m.actor);
  for (int actor : expired) Remove(actor, nowMs);
  CheckMatchEnd(nowMs);
  SendPatch(scheduled);
}

// dirty is a mask of changed fields, so only those are encoded, then cleared. tick_ also counts
// silent ticks, so the numbers clients see can have gaps.
void Room::SendPatch(int64_t tickMs) {
  json views = json::object();
  for (auto& [id, v] : views_) {
    if (!v.dirty) continue;
    views[std::to_string(id)] = ViewStateJson(v.state, v.dirty);
    v.dirty = 0;
  }
  if (views.empty() && !ranksDirty_) return;  // nothing changed: nothing is sent
  json patch = {{"t", "patch"}, {"tick", tick_}, {"views", views}};
  if (ranksDirty_) patch["ranks"] = ranks_;
  ranksDirty_ = false;
  Frame f = MakeFrame(patch);
  for (const auto& m : members_)
    if (m.active) out_.Send(m.conn, f, tickMs);
}

std::optional<ViewState> Room::View(int view) const {
  auto it = views_.find(view);
  if (it == views_.end()) return std::nullopt;
  return it->second.state;
}

int Room::Solved(int actor) const {
  for (const auto& [id, v] : views_)
    if (v.owner == actor && v.prefab == "Player") return v.state.myRank;
  return 0;
}

}  // namespace rooms
