/*
 * Turns the backend's replies into typed values, checking shape and range before anything is
 * handed on. Parse yields null JSON for a malformed body, and the Read functions answer missing or
 * wrongly typed fields with an empty result, so a caller can pass a failed reply straight through.
 * ReadBalance and ReadInventory differ in where they look but share the range check in Checked.
 */
#include "services/BackendAnswers.h"

#include <algorithm>
#include <cstdint>

namespace BackendAnswers {

namespace {

using json = nlohmann::json;

std::optional<long long> Int(const json& j, const char* key) {
  if (!j.is_object()) return std::nullopt;
  auto it = j.find(key);
  if (it == j.end() || !it->is_number_integer()) return std::nullopt;
  // Non-negative numbers parse as unsigned; past the signed range they are no count.
  if (it->is_number_unsigned() && it->get<uint64_t>() > uint64_t(INT64_MAX)) return std::nullopt;
  return it->get<long long>();
}

std::optional<Balance> Checked(std::optional<long long> balance, std::optional<long long> version) {
  // Out-of-range values are refused, not clamped. BackendManager later narrows the balance to int,
  // so the upper bound matters.
  if (!balance || !version || *balance < 0 || *balance > kMaxBalance || *version < 0) return std::nullopt;
  return Balance{*balance, *version};
}

bool TokenChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::string_view("-_.~+/=").find(c) != std::string_view::npos;
}

std::string Short(const std::string& s) { return s.size() <= 200 ? s : s.substr(0, 200) + "..."; }

}  // namespace

// The session token is placed in an Authorization header, so spaces, line breaks and other
// characters outside TokenChar's set refuse the whole token.
bool HeaderToken(std::string_view text) {
  return !text.empty() && text.size() <= 256 && std::all_of(text.begin(), text.end(), TokenChar);
}

std::optional<std::string> ReadPlayerId(const json& id) {
  if (id.is_string() && !id.get_ref<const std::string&>().empty() && id.get_ref<const std::string&>().size() <= 64)
    return id.get<std::string>();
  // A numeric id becomes its decimal text, 42 giving "42", so later code handles strings only.
  if (id.is_number_integer()) return id.dump();
  return std::nullopt;
}

json Parse(std::string_view body) {
  json j = json::parse(body, nullptr, false);
  // With exceptions off, a syntax error gives a discarded value; null in its place fails the
  // is_object tests of the readers.
  return j.is_discarded() ? json() : j;
}

std::optional<SignIn> ReadSignIn(const json& j) {
  if (!j.is_object()) return std::nullopt;
  auto session = j.find("session"), player = j.find("playerId");
  if (session == j.end() || !session->is_string() || player == j.end()) return std::nullopt;
  auto id = ReadPlayerId(*player);
  if (!HeaderToken(session->get_ref<const std::string&>()) || !id) return std::nullopt;
  return SignIn{session->get<std::string>(), std::move(*id)};
}

std::optional<Balance> ReadBalance(const json& j) { return Checked(Int(j, "balance"), Int(j, "walletVersion")); }

std::optional<Balance> ReadInventory(const json& j) {
  if (!j.is_object()) return std::nullopt;
  auto currency = j.find("virtualCurrency");
  if (currency == j.end()) return std::nullopt;
  // Unlike in ReadBalance, a missing version counts as 0 here. That still beats the -1
  // BackendManager starts a session with, so the first inventory is accepted.
  return Checked(Int(*currency, "CN"), Int(j, "walletVersion").value_or(0));
}

BackendRules::Records ReadUserData(const json& answer) {
  BackendRules::Records records;
  if (!answer.is_object()) return records;
  auto data = answer.find("data");
  if (data == answer.end() || !data->is_object()) return records;
  for (const auto& [key, rec] : data->items()) {
    // A record may be an object with a string "value" or a bare string; other shapes are skipped
    // without failing the rest.
    if (rec.is_object() && rec.contains("value") && rec["value"].is_string())
      records.emplace_back(key, rec["value"].get<std::string>());
    else if (rec.is_string())
      records.emplace_back(key, rec.get<std::string>());
  }
  return records;
}

std::string Describe(int status, const std::string& transportError, const json& j) {
  // Status 0 stands for a request that got no HTTP answer, so only the transport's text can
  // explain it.
  if (status == 0) return transportError;
  std::string s = "HTTP " + std::to_string(status);
  if (!j.is_object()) return s;
  auto e = j.find("error");
  if (e == j.end() || !e->is_object()) return s;
  if (auto code = e->find("code"); code != e->end() && code->is_string()) s += " " + Short(code->get<std::string>());
  if (auto msg = e->find("message"); msg != e->end() && msg->is_string()) s += ": " + Short(msg->get<std::string>());
  return s;
}

}  // namespace BackendAnswers
