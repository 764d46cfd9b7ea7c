#pragma once
// One message of the room service, decoded for the room client. The server is
// not trusted with the game's safety: any text becomes either a message whose
// fields all have their expected kinds and ranges, or a refusal, never an
// exception or an out-of-range number. Plain code (no engine, no I/O), so that
// the fuzz targets build it with clang.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "services/RoomViewState.h"

// The fields of a view that a snapshot or patch carried.
struct RoomViewPatch {
  std::optional<float> level;
  std::optional<std::string> myimage, playerName;
  std::optional<int> myRank;

  RoomViewState ApplyTo(RoomViewState s) const;
};

struct RoomServerMessage {
  enum class Type {
    Connected, JoinRandomFailed, CreateRoomFailed, JoinRoomFailed, Joined, PlayerJoined, PlayerReturned,
    PlayerLeft, MasterChanged, OpenChanged, Spawned, Despawned, Patch, Rpc, MatchResult, Wallet, Error, Redirect, Unknown
  };
  struct Player {
    int actor = 0;
    std::string id, name;
    bool active = true;
  };
  struct View {
    int view = 0, owner = 0;
    std::string prefab;
    RoomViewState state;
  };

  Type type = Type::Unknown;
  std::string t;  // the type as sent
  int req = 0;
  // connected: the server's account of this player (0: none)
  long long account = 0;
  // joined
  std::string room, session, match;
  int actor = 0, master = 0, playerTtlMs = -1;
  bool open = false, inactive = false;
  std::vector<Player> players;
  std::vector<View> views;  // joined: every object; spawned: the one
  std::optional<int> ranks;
  // patch: the changed fields by view
  std::vector<std::pair<int, RoomViewPatch>> changes;
  // rpc; joined into a running match: the start's arguments [[levels]]
  std::string method;
  nlohmann::json args = nlohmann::json::array();
  // matchResult
  bool botMatch = false, won = false;
  int coins = 0;
  nlohmann::json ranking = nlohmann::json::array();
  // wallet: {balance, walletVersion} as sent, read by the backend's balance reader
  nlohmann::json wallet = nlohmann::json::object();
  // error
  std::string code;
  // redirect: the server that holds the room, the room and the seat reserved
  // there; without a seat, the server to create the room on
  std::string url, seat;

  // False (with the reason) for a text that is not a JSON object with a string
  // "t", or whose known fields have the wrong kind. Unknown types decode as
  // Type::Unknown and are ignored by the client.
  static bool Decode(std::string_view text, RoomServerMessage& out, std::string& why);
};
