#pragma once
// The backend's answers as the game reads them. A server (or anything posing as
// one) may send any bytes: each reader gives either a value whose fields have
// their kinds and sane ranges, or nothing, never an exception. Plain code (no
// engine, no I/O), so that the fuzz targets build it with clang.
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "services/BackendRules.h"

namespace BackendAnswers {

// More coins than anyone can earn; a larger balance is not believed.
constexpr long long kMaxBalance = 1'000'000'000;

struct SignIn {
  std::string session;   // goes into the Authorization header: token characters only
  std::string playerId;
};
struct Balance {
  long long balance = 0;  // 0..kMaxBalance
  long long walletVersion = 0;
};

// Whether text may go into an Authorization header: 1..256 characters of
// A-Z a-z 0-9 - _ . ~ + / = (no blank or line break to smuggle in another header).
bool HeaderToken(std::string_view text);
// A player id as the servers send it: a string of 1..64 bytes, or a whole
// number (written out); nullopt for anything else.
std::optional<std::string> ReadPlayerId(const nlohmann::json& id);

// An answer body as JSON; null for a body that is not JSON.
nlohmann::json Parse(std::string_view body);
// {session, playerId}: the session 1..256 characters of A-Z a-z 0-9 - _ . ~ + / =,
// the player id a string (≤ 64 bytes) or a whole number.
std::optional<SignIn> ReadSignIn(const nlohmann::json& j);
// {balance, walletVersion} of a wallet answer (or of a refusal's error object).
std::optional<Balance> ReadBalance(const nlohmann::json& j);
// {"virtualCurrency":{"CN":n},"walletVersion":v}; a missing version reads 0.
std::optional<Balance> ReadInventory(const nlohmann::json& j);
// The user-data records {"data":{key:{"value":"…"}|"…"}} in the answer's order.
BackendRules::Records ReadUserData(const nlohmann::json& j);
// "HTTP 409 insufficient_funds: …" for the log, or the transport's error.
std::string Describe(int status, const std::string& transportError, const nlohmann::json& j);

}  // namespace BackendAnswers
