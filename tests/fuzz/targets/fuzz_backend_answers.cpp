// The game's readers of backend answers on any body a hostile server may send:
// a balance in 0..1e9, a session of token characters only (it goes into a
// header), records and a log line, never a crash or a throw.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "services/BackendAnswers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view body(reinterpret_cast<const char*>(data), size);
  const nlohmann::json j = BackendAnswers::Parse(body);
  if (auto s = BackendAnswers::ReadSignIn(j)) {
    if (s->session.empty() || s->session.size() > 256 || s->playerId.empty()) std::abort();
    for (char c : s->session)
      if (c == '\r' || c == '\n' || c == ' ' || c == '\0') std::abort();
  }
  for (const nlohmann::json* answer : {&j, j.is_object() && j.contains("error") ? &j["error"] : &j}) {
    if (auto b = BackendAnswers::ReadBalance(*answer))
      if (b->balance < 0 || b->balance > BackendAnswers::kMaxBalance || b->walletVersion < 0) std::abort();
  }
  if (auto b = BackendAnswers::ReadInventory(j))
    if (b->balance < 0 || b->balance > BackendAnswers::kMaxBalance || b->walletVersion < 0) std::abort();
  BackendRules::Levels levels{};
  levels.fill(1);
  BackendRules::Stages stages{};
  const BackendRules::Levels before = levels;
  BackendRules::MergeUserData(BackendAnswers::ReadUserData(j), levels, stages);
  for (size_t i = 0; i < levels.size(); ++i)
    if (levels[i] < before[i] || levels[i] > BackendRules::kMaxLevel) std::abort();
  if (BackendAnswers::Describe(409, "", j).size() > 500) std::abort();
  return 0;
}
