// quibbly-server: the game's online services on one port.
#include <utility>  // before Asio: GCC 12 + Boost 1.74
#include <boost/asio/io_context.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>

#include "cluster/RedisRankIndex.h"
#include "cluster/RedisRateLimiter.h"
#include "roomsnet/RoomsHub.h"
#include "server/GameServices.h"
#include "server/HttpServer.h"
#include "server/RequestRunner.h"
#include "server/Routes.h"
#include "server/ServerContext.h"
#include "server/Tokens.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <iostream>
#include <random>
#include <unistd.h>

namespace {

// The settings file: --config, else server.json next to the binary, else the
// built-in defaults (the shipped file holds the same values).
qs::ServerConfig loadConfig(const qs::ServerOptions& options) {
  // A path given on the command line is used as it stands; the search beside the binary happens
  // only without one.
  std::string path = options.config;
  if (path.empty()) {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    const auto beside = exe.parent_path() / "server.json";
    // If the link could not be read, the path built from it means nothing, so the error is tested
    // before the file is looked for.
    if (!ec && std::filesystem::exists(beside)) path = beside.string();
  }
  return path.empty() ? qs::ServerConfig{} : qs::ServerConfig::load(path);
}

// Eight characters of a-z0-9, for a server started without --node-id.
std::string randomNodeId() {
  std::random_device device;
  std::string id;
  for (int i = 0; i < 8; ++i) id += "abcdefghijklmnopqrstuvwxyz0123456789"[device() % 36];
  return id;
}

// Only these three spellings count; a name or another address that also leads to this machine is
// refused.
bool loopbackHost(const std::string& host) { return host == "127.0.0.1" || host == "::1" || host == "localhost"; }

// Looks four times a second whether the server may exit. The timer fires once per wait, so each
// tick arms it again; the timer and the context are held by reference and must outlive the loop
// that runs them.
void watchIdle(boost::asio::steady_timer& timer, qs::ServerContext& ctx, const std::function<void()>& stop) {
  timer.expires_after(std::chrono::milliseconds(250));
  timer.async_wait([&timer, &ctx, stop](boost::system::error_code ec) {
    // A cancelled wait ends the chain here, which lets the control loop run out of work.
    if (ec) return;
    // Both are needed: an open connection keeps the server up however quiet it is, and a gap
    // between connections must last the full time.
    if (ctx.metrics.openConnections() == 0 && ctx.idleFor() > std::chrono::seconds(ctx.options.exitIdleSeconds))
      return stop();
    watchIdle(timer, ctx, stop);
  });
}

// Several servers on one Redis: leaderboard ranks from its sorted sets and the
// per-account rate limit counted there once for all (both fall back to this
// process's own answers whenever Redis cannot give one). A call waits 250 ms at
// most, and after a failure Redis is left alone for a second.
void shareThroughRedis(qs::ServerContext& ctx) {
  // One pool serves both the rank index and the rate limiter, which share its ownership.
  auto redis = std::make_shared<cluster::RedisPool>(ctx.options.redis, std::chrono::milliseconds(250),
                                                    std::chrono::seconds(1));
  auto ranks = std::make_unique<cluster::RedisRankIndex>(redis, ctx.db.get());
  // The plain pointer is taken before ownership moves to GameServices below. The gauges read
  // through it, so the index must live as long as they are asked for values.
  const cluster::RedisRankIndex* index = ranks.get();
  ctx.metrics.addGauge("quibbly_rank_answers_redis_total", "rank questions answered from Redis",
                       [index] { return double(index->fromRedis()); });
  ctx.metrics.addGauge("quibbly_rank_answers_sql_total", "rank questions answered by SQL while Redis could not",
                       [index] { return double(index->fromSql()); });
  qs::GameServices::shared().setRankIndex(std::move(ranks));
  ctx.accountLimiter.share(
      std::make_unique<cluster::RedisRateLimiter>(redis, ctx.config.rateLimitPerSecond, ctx.config.rateLimitBurst));
}

int serve(qs::ServerOptions options) {
  qs::Tokens::init();
  qs::ServerContext ctx(options, loadConfig(options));
  // Comes before the Redis setup, which hands the database to the rank index.
  ctx.openDatabase();
  if (!options.redis.empty()) shareThroughRedis(ctx);
  // Routes take the runner by reference, so it is created before them and lives until serve
  // returns.
  qs::RequestRunner runner(ctx);
  qs::HealthRoutes::add(ctx);
  qs::AuthRoutes::add(ctx, runner);
  qs::UserDataRoutes::add(ctx, runner);
  qs::WalletRoutes::add(ctx, runner);
  qs::SocialTokenRoutes::add(ctx, runner);
  qs::SocialGraphRoutes::add(ctx, runner);
  qs::SocialOAuthRoutes::add(ctx, runner);
  qs::SocialWebRoutes::add(ctx, runner);
  qs::SocialAdminRoutes::add(ctx, runner);
  qs::AdminRoutes::add(ctx, runner);
  qs::GameServicesRoutes::add(ctx, runner);
  qs::GameServicesAdminRoutes::add(ctx, runner);
  qs::RoomsRoutes::add(ctx);

  qs::HttpServer server(ctx);
  std::unique_ptr<qs::RoomsHub> rooms;
  if (std::find(options.roles.begin(), options.roles.end(), "rooms") != options.roles.end()) {
    qs::RoomsSettings settings;
    settings.maxPlayerTtlMs = options.playerTtlMs;
    settings.pongWaitMs = options.pongWaitMs;
    settings.maxRooms = options.maxRooms;
    // Rooms work on the first of the server's contexts. The hub is declared after the server and
    // is therefore destroyed before it.
    rooms = std::make_unique<qs::RoomsHub>(ctx, *server.contexts().front(), settings);
    rooms->Install();
  }
  // The port comes from the call rather than the options, and the room address and the printed
  // line below use that value.
  const uint16_t port = server.listen();
  // An IPv6 address needs brackets in a URL, or its colons would run into the port: "::1" becomes
  // "[::1]".
  const std::string host = options.listen.host.find(':') != std::string::npos ? "[" + options.listen.host + "]"
                                                                              : options.listen.host;
  // Joining a cluster needs both the rooms role and Redis. It waits until the port is known, since
  // the default address given to other nodes contains it, and is done before the server runs.
  if (rooms && !options.redis.empty()) {
    const std::string url =
        options.publicUrl.empty() ? "ws://" + host + ":" + std::to_string(port) + "/rooms" : options.publicUrl;
    const std::string node = options.nodeId.empty() ? randomNodeId() : options.nodeId;
    rooms->EnableCluster(options.redis, node, url);
    std::cerr << "quibbly-server: room node " << node << " at " << url << " on " << options.redis << "\n";
  }
  server.run();
  // Printed after the server has been started, with endl flushing it at once for a program waiting
  // on this line.
  std::cout << "listening http://" << host << ":" << port << std::endl;

  // Signals and the idle timer get a loop of their own on this thread, apart from the server's
  // contexts.
  boost::asio::io_context control;
  boost::asio::signal_set signals(control, SIGTERM, SIGINT);
  boost::asio::steady_timer idle(control);
  bool stopping = false;
  // Both a signal and the idle watch can ask to stop, so a second request returns at once.
  // Cancelling both waits leaves the control loop without work and run() returns. Rooms stop
  // before the remaining connections get up to 1.5 seconds to finish.
  auto stop = [&] {
    if (stopping) return;
    stopping = true;
    signals.cancel();
    idle.cancel();
    if (rooms) rooms->Stop();
    server.drain(std::chrono::milliseconds(1500));
  };
  signals.async_wait([&](boost::system::error_code ec, int) {
    // Cancelling the wait also calls this handler, with an error; only a real signal may start the
    // stop.
    if (!ec) stop();
  });
  if (options.exitIdleSeconds > 0) watchIdle(idle, ctx, stop);
  control.run();
  server.join();
  // The database closes last, after join, so requests finishing during the drain can still use it.
  ctx.db->shutdown();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Writing to a connection the other side has closed then returns an error instead of ending the
  // process.
  std::signal(SIGPIPE, SIG_IGN);
  qs::ServerOptions options;
  try {
    options = qs::parseServerOptions(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::invalid_argument& e) {
    // An exception with an empty message prints the usage alone.
    if (*e.what()) std::cerr << "quibbly-server: " << e.what() << "\n";
    std::cerr << qs::serverUsage();
    // Exit code 2 stands for bad options, 1 for a failure while starting or running.
    return 2;
  }
  if (options.local && !loopbackHost(options.listen.host)) {
    std::cerr << "quibbly-server: --local listens on loopback only\n";
    return 2;
  }
  try {
    return serve(std::move(options));
  } catch (const std::exception& e) {
    std::cerr << "quibbly-server: " << e.what() << "\n";
    return 1;
  }
}
