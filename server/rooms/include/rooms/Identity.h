#pragma once
// Who a connection is, as the server knows it: from the account behind its token
// and, for a guest, the name and avatar proposed once in its hello.
#include <cstdint>
#include <string>

namespace rooms {

struct Identity {
  int64_t account = 0;   // 0: no account (the coins stay on the device)
  std::string id;        // "ING$<avatar>" for a guest, "FB$<social id>" after a social login
  std::string name;      // display name, at most 32 bytes
  int avatar = -1;       // a guest's avatar number, -1 for a social player
};

// Avatars a guest may pick (the grid's size, with room to grow).
constexpr int kMaxAvatar = 63;

}  // namespace rooms
