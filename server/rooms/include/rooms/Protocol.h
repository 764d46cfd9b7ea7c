#pragma once
// The room protocol's client messages, parsed and checked for shape and size
// before any room sees them, and the builders of the server's messages.
// Every message is one JSON text object with a "t" type field.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace rooms {

// A larger message closes the connection (the transport enforces the same cap).
constexpr size_t kMaxMessageBytes = 4096;
// Names, ids, prefab and method names are cut to this many bytes.
constexpr size_t kMaxTextBytes = 32;
// Session tokens are longer; a longer one matches no seat.
constexpr size_t kMaxTokenBytes = 64;
constexpr int kProtocolVersion = 1;

// A frame is serialised once and shared by every recipient.
using Frame = std::shared_ptr<const std::string>;
Frame MakeFrame(const nlohmann::json& message);

// The synchronised state of a player object, in wire order.
struct ViewState {
  float level = 0;
  std::string myimage;
  std::string playerName;
  int myRank = 0;
};

// Which fields of a ViewState a message carried or a patch must send.
enum ViewField : unsigned { kLevel = 1, kImage = 2, kName = 4, kRank = 8, kAllFields = 15 };
nlohmann::json ViewStateJson(const ViewState& s, unsigned fields = kAllFields);

struct ClientMessage {
  enum class Type { Hello, JoinRandom, JoinRoom, CreateRoom, SetOpen, Instantiate, State, Rpc, BotMatch, BotResult, Leave, Resume };
  Type type = Type::Hello;
  int req = 0;
  // hello
  int version = 0;
  std::string gameVersion, name;
  int avatar = -1;
  // joinRoom, resume
  std::string room, session;
  // joinRoom: a seat another server reserved here for this player
  std::string seat;
  // createRoom
  int maxPlayers = 4;
  int64_t playerTtlMs = 60000;
  bool here = false;  // sent here by another server: create it on this one
  // setOpen
  bool open = false;
  // instantiate
  std::string prefab;
  // state, rpc
  int view = 0;
  ViewState state;
  unsigned fields = 0;
  bool writesRanks = false;
  // rpc
  std::string method, target;
  nlohmann::json args;
  // botMatch
  int bots = 0;
  // botResult: the lone device's verdict of its bot match
  bool won = false;
};

// Parses one text message. False, with the reason, when it is too large, not
// JSON, not an object, of an unknown type or has a field of the wrong kind.
bool ParseClientMessage(std::string_view text, ClientMessage& out, std::string& why);

// The ten level numbers of a RemoveLoading call's arguments `[[n0, ..., n9]]`:
// exactly ten distinct whole numbers in 1..1000. False with the reason otherwise.
bool MatchLevels(const nlohmann::json& args, std::vector<int>& levels, std::string& why);

// The first bytes of a text, never cutting a UTF-8 character in two.
std::string CutUtf8(std::string_view text, size_t maxBytes);

// A name as the player bars show it: up to 7 characters whole; longer, the first
// word; a first word over 7 characters becomes its first 6 and "...".
std::string ShortName(std::string_view name);

// An error answer: {"t":"error","req":req,"code":code}.
nlohmann::json ErrorMessage(int req, std::string_view code);

}  // namespace rooms
