/*
 * Turns a client's text frame into a ClientMessage and builds the JSON that goes back.
 * ParseClientMessage checks the size, the JSON and the type name, then Fill reads the fields of
 * that type through small typed readers. A reader that fails writes the reason to why and returns
 * false, which ends the parse. Text that is too long is cut, not refused. Fill only checks that a
 * call's arguments are an array; MatchLevels judges their content as a separate step.
 */
#include "rooms/Protocol.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <unordered_map>

namespace rooms {

namespace {

using json = nlohmann::json;
using Type = ClientMessage::Type;

// The keys are views of string literals, which live as long as the program, so the map can hold
// them without copies.
const std::unordered_map<std::string_view, Type>& Types() {
  static const std::unordered_map<std::string_view, Type> types = {
      {"hello", Type::Hello},         {"joinRandom", Type::JoinRandom}, {"joinRoom", Type::JoinRoom},
      {"createRoom", Type::CreateRoom}, {"setOpen", Type::SetOpen},     {"instantiate", Type::Instantiate},
      {"state", Type::State},         {"rpc", Type::Rpc},               {"botMatch", Type::BotMatch},
      {"botResult", Type::BotResult},
      {"leave", Type::Leave},         {"resume", Type::Resume}};
  return types;
}

// Optional fields: absent is fine, present with the wrong kind is not.
bool Int(const json& j, const char* key, int& out, std::string& why) {
  auto it = j.find(key);
  if (it == j.end()) return true;
  // The comma operator sets why first and then returns false; the other readers use the same form.
  // The range is tested before narrowing, so 3000000000 is refused instead of wrapping.
  if (!it->is_number_integer() || *it < INT32_MIN || *it > INT32_MAX) return why = std::string(key) + " must be an integer", false;
  out = it->get<int>();
  return true;
}

bool Int64(const json& j, const char* key, int64_t& out, std::string& why) {
  auto it = j.find(key);
  if (it == j.end()) return true;
  if (!it->is_number_integer()) return why = std::string(key) + " must be an integer", false;
  out = it->get<int64_t>();
  return true;
}

bool Text(const json& j, const char* key, std::string& out, std::string& why, size_t limit = kMaxTextBytes) {
  auto it = j.find(key);
  if (it == j.end()) return true;
  if (!it->is_string()) return why = std::string(key) + " must be a string", false;
  out = CutUtf8(it->get_ref<const std::string&>(), limit);
  return true;
}

// Unlike the readers above, this one demands the field: absent is an error.
bool Bool(const json& j, const char* key, bool& out, std::string& why) {
  auto it = j.find(key);
  if (it == j.end()) return why = std::string(key) + " is missing", false;
  if (!it->is_boolean()) return why = std::string(key) + " must be true or false", false;
  out = it->get<bool>();
  return true;
}

bool StateFields(const json& d, ClientMessage& m, std::string& why) {
  if (!d.is_object()) return why = "d must be an object", false;
  for (const auto& [key, value] : d.items()) {
    if (key == "level") {
      // Progress is a fraction of the ten levels; a number far outside is no
      // level (and one past float's range would not convert).
      if (!value.is_number() || !(std::fabs(value.get<double>()) <= 1000)) return why = "level must be a number", false;
      m.state.level = value.get<float>();
      // The bit tells a level sent as 0 from a level not sent.
      m.fields |= kLevel;
    } else if (key == "myimage" || key == "playerName") {
      if (!value.is_string()) return why = key + " must be a string", false;
      (key == "myimage" ? m.state.myimage : m.state.playerName) = CutUtf8(value.get_ref<const std::string&>(), kMaxTextBytes);
      m.fields |= key == "myimage" ? kImage : kName;
    } else if (key == "myRank") {
      if (!value.is_number_integer() || value < INT32_MIN || value > INT32_MAX) return why = "myRank must be an integer", false;
      m.state.myRank = value.get<int>();
      m.fields |= kRank;
    } else if (key == "Ranks") {
      // The value is ignored; only the fact that the message tried to write Ranks is kept.
      m.writesRanks = true;
    } else {
      return why = "unknown state field " + CutUtf8(key, kMaxTextBytes), false;
    }
  }
  return true;
}

bool Fill(const json& j, ClientMessage& m, std::string& why) {
  // Read before the other fields, so m.req is already set when one of them fails.
  if (!Int(j, "req", m.req, why)) return false;
  switch (m.type) {
    case Type::Hello:
      return Int(j, "v", m.version, why) && Text(j, "gameVersion", m.gameVersion, why) && Text(j, "name", m.name, why) &&
             Int(j, "avatar", m.avatar, why);
    case Type::JoinRoom:
      // A seat needs the longer token limit, since the default of 32 bytes would cut it and it
      // would no longer match.
      return Text(j, "room", m.room, why) && Text(j, "seat", m.seat, why, kMaxTokenBytes);
    case Type::Resume:
      return Text(j, "room", m.room, why) && Text(j, "session", m.session, why, kMaxTokenBytes);
    case Type::CreateRoom:
      // Bool refuses an absent field, so the contains test is what makes here optional.
      if (j.contains("here") && !Bool(j, "here", m.here, why)) return false;
      return Int(j, "maxPlayers", m.maxPlayers, why) && Int64(j, "playerTtlMs", m.playerTtlMs, why);
    case Type::SetOpen:
      return Bool(j, "open", m.open, why);
    case Type::Instantiate:
      return Text(j, "prefab", m.prefab, why);
    case Type::State:
      if (!Int(j, "view", m.view, why)) return false;
      if (!j.contains("d")) return why = "d is missing", false;
      return StateFields(j["d"], m, why);
    case Type::Rpc:
      if (!Int(j, "view", m.view, why) || !Text(j, "method", m.method, why) || !Text(j, "target", m.target, why))
        return false;
      // Absent args become an empty array; an explicit null is refused by the next test.
      m.args = j.value("args", json::array());
      if (!m.args.is_array()) return why = "args must be an array", false;
      return true;
    case Type::BotMatch:
      return Int(j, "bots", m.bots, why);
    case Type::BotResult:
      return Bool(j, "won", m.won, why);
    case Type::JoinRandom:
    case Type::Leave:
      return true;
  }
  return true;
}

}  // namespace

Frame MakeFrame(const json& message) {
  // Indent -1 gives compact output. The replace handler puts U+FFFD in place of invalid UTF-8,
  // where the default handler would throw.
  return std::make_shared<const std::string>(message.dump(-1, ' ', false, json::error_handler_t::replace));
}

json ViewStateJson(const ViewState& s, unsigned fields) {
  json d = json::object();
  // Only the fields whose bits are set are written: kLevel | kRank, which is 9, gives level and
  // myRank alone.
  if (fields & kLevel) d["level"] = s.level;
  if (fields & kImage) d["myimage"] = s.myimage;
  if (fields & kName) d["playerName"] = s.playerName;
  if (fields & kRank) d["myRank"] = s.myRank;
  return d;
}

bool ParseClientMessage(std::string_view text, ClientMessage& out, std::string& why) {
  // Tested before parsing, so an oversized text costs no parse.
  if (text.size() > kMaxMessageBytes) return why = "message over " + std::to_string(kMaxMessageBytes) + " bytes", false;
  json j = json::parse(text, nullptr, false);
  if (j.is_discarded()) return why = "not JSON", false;
  if (!j.is_object()) return why = "not an object", false;
  auto t = j.find("t");
  if (t == j.end() || !t->is_string()) return why = "no message type", false;
  auto type = Types().find(t->get_ref<const std::string&>());
  if (type == Types().end()) return why = "unknown message type " + CutUtf8(t->get<std::string>(), kMaxTextBytes), false;
  // A reused out must carry nothing over, because StateFields only adds bits to fields. Failures
  // above leave out untouched, while a failure in Fill leaves it partly filled.
  out = ClientMessage{};
  out.type = type->second;
  return Fill(j, out, why);
}

bool MatchLevels(const json& args, std::vector<int>& levels, std::string& why) {
  if (!args.is_array() || args.size() != 1 || !args[0].is_array()) return why = "arguments must be one array", false;
  const json& list = args[0];
  if (list.size() != 10) return why = "the level list must hold 10 numbers, not " + std::to_string(list.size()), false;
  std::set<int> seen;
  // The numbers keep the order they were sent in. After a failure levels may hold the part read so
  // far.
  levels.clear();
  for (const json& v : list) {
    if (!v.is_number_integer()) return why = "a level is not a whole number", false;
    // Held as 64 bits until the range is checked; narrowed at once, 4294967297 would become 1 and
    // pass.
    int64_t n = v.get<int64_t>();
    if (n < 1 || n > 1000) return why = "level " + std::to_string(n) + " is outside 1..1000", false;
    if (!seen.insert(int(n)).second) return why = "level " + std::to_string(n) + " is repeated", false;
    levels.push_back(int(n));
  }
  return true;
}

std::string CutUtf8(std::string_view text, size_t maxBytes) {
  if (text.size() <= maxBytes) return std::string(text);
  // text is longer than maxBytes here, so text[end] exists. For "aé" (61 C3 A9) cut to 2 bytes, A9
  // is a continuation byte, end steps back to 1 and "a" remains.
  size_t end = maxBytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;  // continuation byte
  return std::string(text.substr(0, end));
}

namespace {
// Byte offsets of the first `n` UTF-8 characters; the size when there are fewer.
size_t CharsEnd(std::string_view s, size_t n) {
  size_t i = 0;
  for (size_t count = 0; i < s.size() && count < n; ++count) {
    // Steps over the lead byte, then over its continuation bytes, so i lands on the start of the
    // next character.
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
  }
  return i;
}
// Each character has exactly one byte that is not a continuation byte, so counting those counts
// characters.
size_t CharCount(std::string_view s) {
  return size_t(std::count_if(s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}
}  // namespace

std::string ShortName(std::string_view name) {
  if (CharCount(name) <= 7) return std::string(name);
  // Without a space, find returns npos and substr takes the whole name. "Blue Dragon" gives
  // "Blue"; "Dragonfly 7" gives "Dragon...", as its first word has 9 characters.
  std::string_view word = name.substr(0, name.find(' '));
  if (CharCount(word) <= 7) return std::string(word);
  return std::string(word.substr(0, CharsEnd(word, 6))) + "...";
}

json ErrorMessage(int req, std::string_view code) {
  json j = {{"t", "error"}, {"code", code}};
  // 0 is what a message without req parses to, so the answer leaves the field out.
  if (req) j["req"] = req;
  return j;
}

}  // namespace rooms
