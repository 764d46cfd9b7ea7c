#pragma once
// Each module adds its HTTP routes in its own file; main() calls them in turn.
namespace qs {

class ServerContext;
class RequestRunner;

struct HealthRoutes {
  static void add(ServerContext& ctx);
};
struct AuthRoutes {
  static void add(ServerContext& ctx, RequestRunner& runner);
};
struct UserDataRoutes {
  static void add(ServerContext& ctx, RequestRunner& runner);
};
struct WalletRoutes {
  static void add(ServerContext& ctx, RequestRunner& runner);
};
struct SocialTokenRoutes {
  static void add(ServerContext& ctx, RequestRunner& runner);
};
// The game services under /gs/v1: sign-in, leaderboards, achievements.
struct GameServicesRoutes {
  static void add(ServerContext& ctx, RequestRunner& runner);
};
// Seeding the game services in tests (--test-endpoints, loopback only).
struct GameServicesAdminRoutes {
  static void add(ServerContext& ctx, RequestRunner& runner);
};
// The stand-in social network: graph API, native-app login, web page.
struct SocialGraphRoutes {
  static void add(ServerContext& ctx, RequestRunner& runner);
};
struct SocialOAuthRoutes {
  static void add(ServerContext& ctx, RequestRunner& runner);
};
struct SocialWebRoutes {
  static void add(ServerContext& ctx, RequestRunner& runner);
};
// Only with --test-endpoints, and only from loopback peers.
struct SocialAdminRoutes {
  static void add(ServerContext& ctx, RequestRunner& runner);
};
struct AdminRoutes {
  static void add(ServerContext& ctx, RequestRunner& runner);
};
// GET /rooms until the room service installs its upgrade hook.
struct RoomsRoutes {
  static void add(ServerContext& ctx);
};

}  // namespace qs
