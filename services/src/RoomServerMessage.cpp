/*
 * Turns one JSON text from the room server into a RoomServerMessage. Decode parses the text, finds
 * the type through the table and lets Fill read the members which that type uses. Small readers
 * stand between Fill and the JSON: a member that is missing, of the wrong kind or out of range
 * becomes an empty optional or a fallback, so one bad member does not fail the message. Decode
 * itself fails only when the text is no JSON object or has no string "t".
 */
#include "services/RoomServerMessage.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <unordered_map>

namespace {

using json = nlohmann::json;
using Type = RoomServerMessage::Type;

// Longer ids and names than the server ever sends are cut (never inside a
// UTF-8 character), so a hostile server cannot blow up a label.
constexpr size_t kMaxText = 64;
// The most players and objects a room can hold, with room to spare.
constexpr size_t kMaxEntries = 16;

// The keys are views of string literals, which live as long as the program, so the table owns no
// text. It is built on the first call and shared after that.
const std::unordered_map<std::string_view, Type>& Types() {
  static const std::unordered_map<std::string_view, Type> types = {
      {"connected", Type::Connected},       {"joinRandomFailed", Type::JoinRandomFailed},
      {"createRoomFailed", Type::CreateRoomFailed}, {"joinRoomFailed", Type::JoinRoomFailed},
      {"joined", Type::Joined},             {"playerJoined", Type::PlayerJoined},
      {"playerReturned", Type::PlayerReturned}, {"playerLeft", Type::PlayerLeft},
      {"masterChanged", Type::MasterChanged}, {"openChanged", Type::OpenChanged},
      {"spawned", Type::Spawned},           {"despawned", Type::Despawned},
      {"patch", Type::Patch},               {"rpc", Type::Rpc},
      {"matchResult", Type::MatchResult},   {"wallet", Type::Wallet},
      {"error", Type::Error},
      {"redirect", Type::Redirect}};
  return types;
}

std::string Cut(const std::string& s, size_t max = kMaxText) {
  if (s.size() <= max) return s;
  // s[end] is the first byte to be dropped. While it is a continuation byte the cut would split a
  // character, so it moves back to the lead byte. With max 64 and a three-byte character at bytes
  // 62 to 64, end goes 64, 63, 62 and the whole character is left out.
  size_t end = max;
  while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) --end;
  return s.substr(0, end);
}

// Members of the wrong kind or out of range count as absent.
std::optional<int> IntAt(const json& j, const char* key) {
  if (!j.is_object()) return std::nullopt;
  auto it = j.find(key);
  if (it == j.end() || !it->is_number_integer()) return std::nullopt;
  // The unsigned case comes first because a value above INT64_MAX would wrap when read as int64_t:
  // 18446744073709551615 would turn into -1 and pass the range check below.
  if (it->is_number_unsigned()) {
    uint64_t v = it->get<uint64_t>();
    if (v > uint64_t(INT32_MAX)) return std::nullopt;
    return int(v);
  }
  int64_t v = it->get<int64_t>();
  if (v < INT32_MIN || v > INT32_MAX) return std::nullopt;
  return int(v);
}

int Int(const json& j, const char* key, int fallback = 0) { return IntAt(j, key).value_or(fallback); }

// Missing, fractional and too large values all give 0, so a caller cannot tell them from a real 0.
long long Int64(const json& j, const char* key) {
  if (!j.is_object()) return 0;
  auto it = j.find(key);
  if (it == j.end() || !it->is_number_integer()) return 0;
  if (it->is_number_unsigned() && it->get<uint64_t>() > uint64_t(INT64_MAX)) return 0;
  return it->get<long long>();
}

// Text over max is cut, not refused; an empty string in the JSON still counts as present.
std::optional<std::string> TextAt(const json& j, const char* key, size_t max = kMaxText) {
  if (!j.is_object()) return std::nullopt;
  auto it = j.find(key);
  if (it == j.end() || !it->is_string()) return std::nullopt;
  return Cut(it->get_ref<const std::string&>(), max);
}

std::string Text(const json& j, const char* key, size_t max = kMaxText) { return TextAt(j, key, max).value_or(""); }

bool Bool(const json& j, const char* key, bool fallback) {
  if (!j.is_object()) return fallback;
  auto it = j.find(key);
  return it != j.end() && it->is_boolean() ? it->get<bool>() : fallback;
}

// The pointer leads into j, so it may be used only while j lives unchanged.
const json* ArrayAt(const json& j, const char* key) {
  if (!j.is_object()) return nullptr;
  auto it = j.find(key);
  return it != j.end() && it->is_array() ? &*it : nullptr;
}

// A field that is absent or unusable stays empty in the patch, which ApplyTo reads as "no change".
// Something other than an object gives a patch that changes nothing.
RoomViewPatch PatchOf(const json& d) {
  RoomViewPatch p;
  if (!d.is_object()) return p;
  // Progress is a fraction of ten levels; anything far outside is not a level.
  if (auto it = d.find("level"); it != d.end() && it->is_number()) {
    // Whole and fractional numbers are both taken. 1000 passes, while 1000.5 leaves the level
    // unset instead of being clamped.
    double v = it->get<double>();
    if (std::isfinite(v) && std::fabs(v) <= 1000) p.level = float(v);
  }
  p.myimage = TextAt(d, "myimage");
  p.playerName = TextAt(d, "playerName");
  p.myRank = IntAt(d, "myRank");
  return p;
}

// A view starts from a default state with the sent fields laid over it, so a partial "state" is
// enough.
RoomServerMessage::View ViewOf(const json& v) {
  RoomServerMessage::View view;
  view.view = Int(v, "view");
  view.owner = Int(v, "owner");
  view.prefab = Text(v, "prefab");
  if (v.is_object())
    if (auto it = v.find("state"); it != v.end()) view.state = PatchOf(*it).ApplyTo({});
  return view;
}

// A player without "active" counts as active.
RoomServerMessage::Player PlayerOf(const json& p) {
  return {Int(p, "actor"), Text(p, "id"), Text(p, "name"), Bool(p, "active", true)};
}

// Needs j to be an object, which Decode has checked, and m freshly reset, since members that the
// type does not use are left alone and the lists are appended to.
void Fill(const json& j, RoomServerMessage& m) {
  m.req = Int(j, "req");
  switch (m.type) {
    case Type::Connected:
      if (auto you = j.find("you"); you != j.end()) m.account = Int64(*you, "player");
      break;
    case Type::Joined:
      m.room = Text(j, "room");
      m.session = Text(j, "session", 256);
      m.actor = Int(j, "actor");
      m.master = Int(j, "master");
      m.open = Bool(j, "open", false);
      // -1 marks a missing value, as 0 could be a real one.
      m.playerTtlMs = Int(j, "playerTtlMs", -1);
      m.match = Text(j, "match");
      if (const json* players = ArrayAt(j, "players"))
        for (const json& p : *players)
          if (m.players.size() < kMaxEntries) m.players.push_back(PlayerOf(p));
      if (const json* views = ArrayAt(j, "views"))
        for (const json& v : *views)
          if (m.views.size() < kMaxEntries) m.views.push_back(ViewOf(v));
      m.ranks = IntAt(j, "ranks");
      // Wraps the list as a single argument, the same shape as the args of an rpc: levels [3,5]
      // becomes [[3,5]].
      if (const json* levels = ArrayAt(j, "levels")) m.args = json::array({*levels});
      break;
    case Type::PlayerJoined:
      // The message itself is the player entry here, not a member of it; its actor number is also
      // copied to m.actor.
      m.players.push_back(PlayerOf(j));
      m.actor = m.players.back().actor;
      break;
    case Type::PlayerReturned:
    case Type::MasterChanged:
      m.actor = Int(j, "actor");
      break;
    case Type::PlayerLeft:
      m.actor = Int(j, "actor");
      m.inactive = Bool(j, "inactive", false);
      break;
    case Type::OpenChanged:
      m.open = Bool(j, "open", false);
      break;
    case Type::Spawned:
      m.views.push_back(ViewOf(j));
      break;
    case Type::Despawned:
      // Only the view's number matters for a despawn; owner, prefab and state stay at neutral
      // values.
      m.views.push_back({Int(j, "view"), 0, "", {}});
      break;
    case Type::Patch:
      if (auto views = j.find("views"); views != j.end() && views->is_object())
        for (const auto& [key, d] : views->items()) {
          char* end = nullptr;
          long id = std::strtol(key.c_str(), &end, 10);
          // The key must be a positive number to its last character: "12" is taken, while "",
          // "12a", "0" and "-3" are skipped without failing the rest of the patch.
          if (end == key.c_str() || *end || id <= 0 || id > INT32_MAX) continue;
          if (m.changes.size() < kMaxEntries) m.changes.emplace_back(int(id), PatchOf(d));
        }
      m.ranks = IntAt(j, "ranks");
      break;
    case Type::Rpc:
      m.match = Text(j, "match");
      m.method = Text(j, "method");
      if (const json* args = ArrayAt(j, "args")) m.args = *args;
      break;
    case Type::MatchResult:
      m.match = Text(j, "match");
      m.botMatch = Bool(j, "botMatch", false);
      if (const json* ranking = ArrayAt(j, "ranking")) m.ranking = *ranking;
      if (auto you = j.find("you"); you != j.end()) {
        m.won = Bool(*you, "won", false);
        m.coins = std::max(0, Int(*you, "coins"));
      }
      break;
    case Type::Wallet:
      // A key that is missing or not an integer is not added, so the reader can tell "not sent"
      // from a balance of 0.
      for (const char* key : {"balance", "walletVersion"})
        if (auto it = j.find(key); it != j.end() && it->is_number_integer()) m.wallet[key] = *it;
      break;
    case Type::Error:
      m.code = Text(j, "code");
      break;
    case Type::Redirect:
      m.url = Text(j, "url", 512);
      m.room = Text(j, "room");
      m.seat = Text(j, "seat", 256);
      break;
    case Type::JoinRandomFailed:
    case Type::CreateRoomFailed:
    case Type::JoinRoomFailed:
      m.code = Text(j, "code");
      break;
    case Type::Unknown:
      break;
  }
}

}  // namespace

// Works on its own copy of the state: fields set in the patch replace the old ones, the others
// pass through.
RoomViewState RoomViewPatch::ApplyTo(RoomViewState s) const {
  if (level) s.level = *level;
  if (myimage) s.myimage = *myimage;
  if (playerName) s.playerName = *playerName;
  if (myRank) s.myRank = *myRank;
  return s;
}

// On failure returns false with the reason in why and leaves out untouched, since out is reset
// only after the checks.
bool RoomServerMessage::Decode(std::string_view text, RoomServerMessage& out, std::string& why) {
  // With exceptions turned off, bad text gives a discarded value instead of a throw.
  json j = json::parse(text, nullptr, false);
  if (j.is_discarded()) return why = "not JSON", false;
  if (!j.is_object()) return why = "not an object", false;
  auto t = j.find("t");
  if (t == j.end() || !t->is_string()) return why = "no message type", false;
  out = RoomServerMessage{};
  out.t = Cut(t->get_ref<const std::string&>());
  auto type = Types().find(out.t);
  // An unlisted type is still a success: t keeps its name, cut if too long, and req is filled in,
  // so the caller decides what to do with it.
  out.type = type == Types().end() ? Type::Unknown : type->second;
  Fill(j, out);
  return true;
}
