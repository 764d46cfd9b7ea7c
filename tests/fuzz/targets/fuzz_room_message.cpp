// The room message parser on any text: a message whose fields have their kinds
// and bounds, or a reason, never a crash or a throw; a RemoveLoading level list
// it accepts is ten distinct numbers in 1..1000.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "rooms/Protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  rooms::ClientMessage m;
  std::string why;
  if (!rooms::ParseClientMessage(text, m, why)) {
    if (why.empty()) std::abort();
    return 0;
  }
  for (const std::string* s : {&m.gameVersion, &m.name, &m.room, &m.prefab, &m.method, &m.target, &m.state.myimage,
                               &m.state.playerName})
    if (s->size() > rooms::kMaxTextBytes) std::abort();
  if (m.session.size() > rooms::kMaxTokenBytes || !std::isfinite(m.state.level)) std::abort();
  std::vector<int> levels;
  if (m.type == rooms::ClientMessage::Type::Rpc && rooms::MatchLevels(m.args, levels, why)) {
    std::set<int> distinct(levels.begin(), levels.end());
    if (levels.size() != 10 || distinct.size() != 10 || *distinct.begin() < 1 || *distinct.rbegin() > 1000)
      std::abort();
  }
  rooms::ShortName(m.name);
  rooms::MakeFrame(rooms::ViewStateJson(m.state));
  return 0;
}
