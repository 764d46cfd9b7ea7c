// The game's reader of room-service messages on any text a hostile server may
// send: a message whose numbers and texts are in range, or a refusal, never a
// crash or a throw.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "services/RoomServerMessage.h"

namespace {
void CheckState(const RoomViewState& s) {
  if (!std::isfinite(s.level) || std::fabs(s.level) > 1000 || s.myimage.size() > 64 || s.playerName.size() > 64)
    std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  RoomServerMessage m;
  std::string why;
  if (!RoomServerMessage::Decode(text, m, why)) return why.empty() ? (std::abort(), 0) : 0;
  if (m.players.size() > 16 || m.views.size() > 16 || m.changes.size() > 16 || m.coins < 0) std::abort();
  if (m.room.size() > 64 || m.session.size() > 256 || m.url.size() > 512 || m.seat.size() > 256) std::abort();
  if ((m.type == RoomServerMessage::Type::Spawned || m.type == RoomServerMessage::Type::Despawned) && m.views.size() != 1)
    std::abort();
  if (m.type == RoomServerMessage::Type::PlayerJoined && m.players.size() != 1) std::abort();
  if (!m.args.is_array() || !m.ranking.is_array()) std::abort();
  for (const auto& p : m.players)
    if (p.id.size() > 64 || p.name.size() > 64) std::abort();
  for (const auto& v : m.views) CheckState(v.state);
  RoomViewState s;
  for (const auto& [id, change] : m.changes) {
    if (id <= 0) std::abort();
    s = change.ApplyTo(s);
    CheckState(s);
  }
  return 0;
}
