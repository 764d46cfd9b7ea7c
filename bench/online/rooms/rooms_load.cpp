// Room-service load: quibbly-server with one I/O thread pinned to one core, and
// thousands of WebSocket clients on other cores, seated in rooms of four, each
// writing its player view at a fixed rate. The writes are honest ones (the
// level moves within the server's tolerance, so every write is a change the
// room relays in its next coalesced patch).
//
// Reports the server's CPU over the measured window (utime + stime from
// /proc), frames in and out per second, tick-to-send quantiles from /metrics,
// end-to-end latency at the clients (a write until each room member's patch
// carrying it arrives), unexpected closes and the server's RSS.
//
//   online_rooms_load [--clients 4000] [--room-size 4] [--seconds 120] [--rate 2]
//                     [--writers 4] [--server-core 2] [--threads 4] [--warmup 5] [--no-spin]
//                     [--server-nice -10] [--nodes N --server-cores 2,3,4 --db-cores 5]
//                     [--join-rate 500]
//
// --nodes N runs N servers on one PostgreSQL and one Redis (the room
// directory), server n pinned to the n-th of --server-cores, the database and
// Redis to --db-cores. Clients are spread over the servers round robin and
// seat themselves as players do: the first of each four asks for a new room
// (the directory puts it on the least loaded server and may redirect it
// there), then the others search (a random join: a seat reserved in the
// oldest open room, a redirect to its server, the seat presented there). The
// report gives each server's figures and the total, and the join path's
// latency: from the search until the seat, redirect included. Clients start
// in batches of 100 every 20 ms (a crowd), or at --join-rate a second.
//
// --server-nice N renices every thread of the server; --server-core -1 pins nothing (the smoke run on small machines).
// --writers is how many members of each room write (at --rate each); the
// full fan-out run has one writer per room at 25 Hz, so every tick of every
// room has a change and every client gets a frame every tick.
#include <utility>  // before Asio: GCC 12 + Boost 1.74
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/websocket.hpp>

#include <nlohmann/json.hpp>

#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <sstream>
#include <thread>
#include <vector>

#include "CoreList.h"
#include "ProcessStats.h"
#include "online/ChildProcess.h"
#include "online/RedisProcess.h"
#include "online/ServerProcess.h"
#include "online/TestDatabase.h"

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using nlohmann::json;

// A written level carries a step 0..9 of 0.0001: inside the server's ±0.001
// tolerance for a player with nothing solved, and readable back from a patch.
constexpr int kSteps = 10;
constexpr double kStep = 0.0001;

struct Options {
  int clients = 4000;
  int roomSize = 4;
  double seconds = 120;
  double rate = 2;
  int writers = 4;
  int serverCore = 2;
  int threads = 4;
  double warmup = 5;
  bool spin = true;
  int serverNice = 0;
  int nodes = 0;  // 0: one server on its own SQLite, rooms joined by id
  std::string serverCores, dbCores;
  double joinRate = 0;  // clients started a second; 0: batches of 100 every 20 ms
  bool cluster() const { return nodes > 0; }
};

int64_t NowNs() { return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count(); }

// What every client shares: room ids, view ids by room slot (room × seat),
// and when each step of each slot's view was written. In a cluster run a
// room's index and a client's seat in it are known only once it is seated.
struct Shared {
  explicit Shared(const Options& o)
      : rooms((o.clients + o.roomSize - 1) / o.roomSize),
        roomIds(rooms),
        roomReady(rooms),
        roomSeats(rooms),
        views(size_t(rooms) * o.roomSize),
        writeNs(size_t(rooms) * o.roomSize * kSteps) {}
  int rooms;
  std::mutex roomMutex;
  std::vector<std::string> roomIds;
  std::map<std::string, int> roomIndex;  // cluster runs: a room id's index, in the order rooms were made
  std::vector<std::atomic<bool>> roomReady;
  std::vector<std::atomic<int>> roomSeats;  // cluster runs: seats handed out
  std::vector<std::atomic<int>> views;
  std::vector<std::atomic<int64_t>> writeNs;
  std::atomic<int> seated{0}, created{0};
  std::atomic<bool> steady{false}, stopping{false}, measuring{false};
  std::atomic<int64_t> unexpectedCloses{0}, errors{0}, redirects{0};
  std::vector<uint16_t> ports;  // the servers', by node
  int NodeOfPort(uint16_t port) const {
    for (size_t n = 0; n < ports.size(); ++n)
      if (ports[n] == port) return int(n);
    return -1;
  }
};

// Per I/O thread: only its own clients touch it.
struct ThreadStats {
  explicit ThreadStats(int nodes) : latencyMs(size_t(std::max(1, nodes))) {}
  std::vector<std::vector<float>> latencyMs;  // by the receiving client's node
  std::vector<float> joinMs, createMs;        // search (or create) until seated
  int64_t framesIn = 0, patches = 0, writes = 0;
};

using Ws = websocket::stream<beast::tcp_stream>;

class Client : public std::enable_shared_from_this<Client> {
 public:
  Client(asio::io_context& io, Shared& shared, ThreadStats& stats, const Options& o, int index, std::string token,
         uint16_t port)
      : io_(io), shared_(shared), stats_(stats), o_(o), index_(index), room_(index / o.roomSize),
        seat_(index % o.roomSize), creator_(index % o.roomSize == 0), token_(std::move(token)), port_(port),
        timer_(io) {}

  void Start() { Connect(port_); }

  // Starts writing the view at the client's rate, from a random phase.
  void Steady(std::mt19937& random) {
    if (!writer()) return;
    period_ = std::chrono::nanoseconds(int64_t(1e9 / o_.rate));
    std::uniform_int_distribution<int64_t> phase(0, period_.count());
    next_ = Clock::now() + std::chrono::nanoseconds(phase(random));
    Arm();
  }

  void Stop() {
    stopped_ = true;
    timer_.cancel();
    if (ws_) ws_->async_close(websocket::close_code::normal, [self = shared_from_this(), ws = ws_](beast::error_code) {});
  }

  // The node the client ended on (cluster runs), else 0.
  int node() const { return std::max(0, shared_.NodeOfPort(port_)); }

 private:
  bool writer() const { return seat_ < o_.writers; }
  int slot() const { return room_ * o_.roomSize + seat_; }

  // Opens a connection to a server; a redirect opens another and lets the
  // first one go (its end is not a failure).
  void Connect(uint16_t port) {
    port_ = port;
    auto ws = std::make_shared<Ws>(io_);
    if (ws_) ws_->async_close(websocket::close_code::normal, [old = ws_](beast::error_code) {});
    ws_ = ws;
    buffer_ = std::make_shared<beast::flat_buffer>();
    // A write still under way on the left connection keeps its text.
    if (writing_) retired_.push_back(std::move(out_));
    out_.clear();
    writing_ = false;
    auto self = shared_from_this();
    tcp::endpoint ep(asio::ip::make_address("127.0.0.1"), port);
    beast::get_lowest_layer(*ws).async_connect(ep, [self, ws](beast::error_code ec) {
      if (ws != self->ws_) return;
      if (ec) return self->Failed("connect", ec);
      ws->set_option(websocket::stream_base::decorator([t = self->token_](websocket::request_type& r) {
        r.set(beast::http::field::authorization, "Bearer " + t);
        r.set(beast::http::field::sec_websocket_protocol, "quibbly.rooms.v1");
      }));
      ws->async_handshake("127.0.0.1", "/rooms", [self, ws](beast::error_code ec) {
        if (ws != self->ws_) return;
        if (ec) return self->Failed("handshake", ec);
        ws->text(true);
        self->Read(ws);
        self->Send(json{{"t", "hello"}, {"v", 1}, {"gameVersion", "bench"}, {"name", "P" + std::to_string(self->index_)},
                        {"avatar", self->index_ % 8}}
                       .dump());
      });
    });
  }

  void Failed(const char* what, beast::error_code ec) {
    if (shared_.stopping) return;
    if (++shared_.unexpectedCloses <= 5)
      std::cerr << "client " << index_ << ": " << what << ": " << ec.message() << " (close "
                << (ws_ ? int(ws_->reason().code) : 0) << ")" << std::endl;
  }

  void Read(std::shared_ptr<Ws> ws) {
    ws->async_read(*buffer_, [self = shared_from_this(), ws, buffer = buffer_](beast::error_code ec, size_t) {
      if (ws != self->ws_) return;  // a connection left after a redirect
      if (ec) return self->Failed("read", ec);
      self->OnMessage();
      buffer->consume(buffer->size());
      self->Read(ws);
    });
  }

  void Send(std::string text) {
    out_.push_back(std::move(text));
    if (!writing_) Write();
  }

  void Write() {
    writing_ = true;
    ws_->async_write(asio::buffer(out_.front()), [self = shared_from_this(), ws = ws_](beast::error_code ec, size_t) {
      if (ws != self->ws_) return;
      self->writing_ = false;
      self->out_.pop_front();
      if (ec) return self->Failed("write", ec);
      if (!self->out_.empty()) self->Write();
    });
  }

  void Arm() {
    timer_.expires_at(next_);
    timer_.async_wait([self = shared_from_this()](beast::error_code ec) {
      if (ec || self->stopped_) return;
      self->WriteView();
      self->next_ += self->period_;
      self->Arm();
    });
  }

  void WriteView() {
    step_ = (step_ + 1) % kSteps;
    shared_.writeNs[size_t(slot()) * kSteps + step_] = NowNs();
    if (shared_.measuring) ++stats_.writes;
    char text[128];
    snprintf(text, sizeof text, R"({"t":"state","view":%d,"d":{"level":%.4f}})", view_, step_ * kStep);
    Send(text);
  }

  void OnMessage() {
    const int64_t now = NowNs();
    if (shared_.measuring) ++stats_.framesIn;
    const std::string text = beast::buffers_to_string(buffer_->data());
    json j = json::parse(text, nullptr, false);
    if (!j.is_object()) return;
    const std::string t = j.value("t", "");
    if (t == "patch") return Patch(j, now);
    if (t == "connected") return o_.cluster() ? Search() : Join();
    if (t == "redirect") return Redirect(j);
    if (t == "joined") return Joined(j, now);
    if (t == "spawned" && j.value("owner", -1) == actor_ && j.contains("req")) {
      view_ = j.value("view", 0);
      shared_.views[size_t(slot())] = view_;
      ++shared_.seated;
      return;
    }
    if (t == "joinRandomFailed" && j.value("code", "") == "noRoom" && searches_ < 100) {
      // Every room is full or not yet listed: ask again shortly.
      timer_.expires_after(std::chrono::milliseconds(20));
      timer_.async_wait([self = shared_from_this()](beast::error_code ec) {
        if (!ec) self->Search();
      });
      return;
    }
    if (t == "error" || t == "joinRandomFailed" || t == "joinRoomFailed" || t == "createRoomFailed") {
      if (++shared_.errors <= 5) std::cerr << "client " << index_ << ": " << text << std::endl;
    }
  }

  void Joined(const json& j, int64_t now) {
    actor_ = j.value("actor", 0);
    if (o_.cluster()) {
      // The room's index is the order rooms were first seen in; the seat is
      // the order of arrival in it.
      const std::string id = j.value("room", "");
      {
        std::lock_guard lock(shared_.roomMutex);
        auto [it, fresh] = shared_.roomIndex.emplace(id, int(shared_.roomIndex.size()));
        room_ = it->second;
      }
      if (room_ >= shared_.rooms) {
        if (++shared_.errors <= 5) std::cerr << "client " << index_ << ": more rooms than expected\n";
        return;
      }
      seat_ = shared_.roomSeats[size_t(room_)]++;
      if (seat_ >= o_.roomSize) {
        if (++shared_.errors <= 5) std::cerr << "client " << index_ << ": room " << id << " overfull\n";
        return;
      }
      const float ms = float((now - searchNs_) / 1e6);
      (creator_ ? stats_.createMs : stats_.joinMs).push_back(ms);
      if (creator_) ++shared_.created;
    } else if (seat_ == 0) {
      {
        std::lock_guard lock(shared_.roomMutex);
        shared_.roomIds[room_] = j.value("room", "");
      }
      shared_.roomReady[room_] = true;
    }
    Send(json{{"t", "instantiate"}, {"req", 1}, {"prefab", "Player"}}.dump());
  }

  // Seat 0 creates its room; the others join it once it exists.
  void Join() {
    if (seat_ == 0) return Send(json{{"t", "createRoom"}, {"req", 1}, {"maxPlayers", o_.roomSize}, {"playerTtlMs", 60000}}.dump());
    if (!shared_.roomReady[room_]) {
      timer_.expires_after(std::chrono::milliseconds(10));
      timer_.async_wait([self = shared_from_this()](beast::error_code ec) {
        if (!ec) self->Join();
      });
      return;
    }
    std::string id;
    {
      std::lock_guard lock(shared_.roomMutex);
      id = shared_.roomIds[room_];
    }
    Send(json{{"t", "joinRoom"}, {"req", 1}, {"room", id}}.dump());
  }

  // A cluster run's seating: a creator asks for a room, the others search.
  // After a redirect the connection to the new server presents what the
  // redirect carried instead.
  void Search() {
    if (pendingSeat_) {
      pendingSeat_ = false;
      return Send(json{{"t", "joinRoom"}, {"req", 2}, {"room", pendingRoom_}, {"seat", pendingSeatToken_}}.dump());
    }
    if (pendingCreate_) {
      pendingCreate_ = false;
      return Send(json{{"t", "createRoom"}, {"req", 2}, {"maxPlayers", o_.roomSize}, {"playerTtlMs", 60000}, {"here", true}}
                      .dump());
    }
    if (searches_++ == 0) searchNs_ = NowNs();
    if (creator_) return Send(json{{"t", "createRoom"}, {"req", 1}, {"maxPlayers", o_.roomSize}, {"playerTtlMs", 60000}}.dump());
    Send(json{{"t", "joinRandom"}, {"req", 1}}.dump());
  }

  void Redirect(const json& j) {
    ++shared_.redirects;
    const std::string url = j.value("url", "");
    const size_t colon = url.rfind(':'), slash = url.find('/', colon == std::string::npos ? 0 : colon);
    int port = 0;
    if (colon != std::string::npos) port = std::atoi(url.substr(colon + 1, slash - colon - 1).c_str());
    if (port <= 0 || port > 65535 || ++hops_ > 2) {
      if (++shared_.errors <= 5) std::cerr << "client " << index_ << ": bad redirect " << j.dump() << std::endl;
      return;
    }
    if (j.value("create", false)) {
      pendingCreate_ = true;
    } else {
      pendingSeat_ = true;
      pendingRoom_ = j.value("room", "");
      pendingSeatToken_ = j.value("seat", "");
    }
    Connect(uint16_t(port));
  }

  void Patch(const json& j, int64_t now) {
    if (!shared_.measuring) return;
    ++stats_.patches;
    auto views = j.find("views");
    if (views == j.end() || !views->is_object()) return;
    std::vector<float>& latency = stats_.latencyMs[size_t(node())];
    for (const auto& [key, d] : views->items()) {
      auto level = d.find("level");
      if (level == d.end() || !level->is_number()) continue;
      int view = std::atoi(key.c_str());
      int step = int(std::lround(level->get<double>() / kStep));
      if (step < 0 || step >= kSteps) continue;
      for (int s = 0; s < o_.roomSize; ++s) {
        const size_t writer = size_t(room_) * o_.roomSize + s;
        if (shared_.views[writer] != view) continue;
        int64_t wrote = shared_.writeNs[writer * kSteps + step];
        if (wrote > 0 && now >= wrote) latency.push_back(float((now - wrote) / 1e6));
        break;
      }
    }
  }

  asio::io_context& io_;
  Shared& shared_;
  ThreadStats& stats_;
  const Options& o_;
  int index_, room_, seat_;
  bool creator_;
  std::string token_;
  uint16_t port_;
  std::shared_ptr<Ws> ws_;
  std::shared_ptr<beast::flat_buffer> buffer_;  // the current connection's (a left one may still be reading into its own)
  asio::steady_timer timer_;
  std::deque<std::string> out_;
  std::list<std::deque<std::string>> retired_;
  bool writing_ = false, stopped_ = false;
  int actor_ = 0, view_ = 0, step_ = 0;
  Clock::time_point next_;
  std::chrono::nanoseconds period_{0};
  // Cluster seating.
  int searches_ = 0, hops_ = 0;
  int64_t searchNs_ = 0;
  bool pendingSeat_ = false, pendingCreate_ = false;
  std::string pendingRoom_, pendingSeatToken_;
};

Options Parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto next = [&]() -> std::string {
      if (i + 1 >= argc) throw std::invalid_argument(a + " needs a value");
      return argv[++i];
    };
    if (a == "--clients") o.clients = std::stoi(next());
    else if (a == "--room-size") o.roomSize = std::stoi(next());
    else if (a == "--seconds") o.seconds = std::stod(next());
    else if (a == "--rate") o.rate = std::stod(next());
    else if (a == "--writers") o.writers = std::stoi(next());
    else if (a == "--server-core") o.serverCore = std::stoi(next());
    else if (a == "--threads") o.threads = std::stoi(next());
    else if (a == "--warmup") o.warmup = std::stod(next());
    else if (a == "--no-spin") o.spin = false;
    else if (a == "--server-nice") o.serverNice = std::stoi(next());
    else if (a == "--nodes") o.nodes = std::stoi(next());
    else if (a == "--server-cores") o.serverCores = next();
    else if (a == "--db-cores") o.dbCores = next();
    else if (a == "--join-rate") o.joinRate = std::stod(next());
    else throw std::invalid_argument("unknown option " + a);
  }
  if (o.clients < 1 || o.clients > 20000 || o.roomSize < 1 || o.roomSize > 4 || o.seconds <= 0 || o.seconds > 600 ||
      o.rate <= 0 || o.rate > 29 || o.threads < 1 || o.threads > 16 || o.nodes < 0 || o.nodes > 8 || o.joinRate < 0 ||
      o.joinRate > 100000)
    throw std::invalid_argument("an option is out of range");
  if (o.cluster() && !o.serverCores.empty() && int(bench::CoreList::Parse(o.serverCores).size()) < o.nodes)
    throw std::invalid_argument("--server-cores needs a core for each of the --nodes");
  return o;
}

// Enough descriptors for every client (and, inherited, for the server).
void RaiseFileLimit() {
  rlimit r{};
  getrlimit(RLIMIT_NOFILE, &r);
  r.rlim_cur = r.rlim_max;
  setrlimit(RLIMIT_NOFILE, &r);
}

// The room figures of /metrics, by name.
json Metrics(const qtest::ServerProcess& server) {
  json out = json::object();
  std::istringstream text(server.http().get("/metrics").body);
  std::string line;
  while (std::getline(text, line)) {
    if (line.rfind("rooms_", 0) != 0) continue;
    size_t space = line.rfind(' ');
    if (space == std::string::npos) continue;
    try {
      out[line.substr(0, space)] = std::stod(line.substr(space + 1));
    } catch (const std::exception&) {
    }
  }
  return out;
}

double Percentile(std::vector<float>& v, double p) {
  if (v.empty()) return 0;
  size_t k = std::min(v.size() - 1, size_t(p * double(v.size() - 1)));
  std::nth_element(v.begin(), v.begin() + long(k), v.end());
  return v[k];
}

json Quantiles(std::vector<float>& v) {
  const double maxMs = v.empty() ? 0 : *std::max_element(v.begin(), v.end());
  return {{"p50", Percentile(v, 0.5)}, {"p99", Percentile(v, 0.99)}, {"max", maxMs}, {"count", v.size()}};
}

// A load run stopped by a signal takes its servers (and database, Redis) with it.
std::vector<pid_t> stopOnSignal;
void StopServersAndExit(int) {
  for (pid_t pid : stopOnSignal) kill(pid, SIGTERM);
  _exit(3);
}

pid_t PostmasterPid(const std::string& pgDir) {
  std::ifstream in(pgDir + "/data/postmaster.pid");
  pid_t pid = 0;
  in >> pid;
  return pid;
}

void Pin(pid_t pid, const std::string& cores, const std::string& log) {
  qtest::ChildProcess::run({"taskset", "-a", "-p", "-c", cores, std::to_string(pid)}, log);
}

// The servers of a run: one on its own SQLite, or --nodes on one PostgreSQL
// and one Redis, each pinned to its core with its threads reniced.
struct Servers {
  std::unique_ptr<qtest::TestDatabase> database;
  std::unique_ptr<qtest::RedisProcess> redis;
  std::vector<std::unique_ptr<qtest::ServerProcess>> nodes;
  std::vector<int> taken;  // cores the generator stays off

  explicit Servers(const Options& o) {
    qtest::ServerProcess::Options so;
    so.args = {"--threads", "1"};
    if (!o.cluster()) {
      nodes.push_back(std::make_unique<qtest::ServerProcess>(so));
      if (o.serverCore >= 0) Place(0, std::to_string(o.serverCore));
    } else {
      database = std::make_unique<qtest::TestDatabase>("postgresql");
      redis = std::make_unique<qtest::RedisProcess>();
      so.db = database->url();
      const std::vector<int> cores = o.serverCores.empty() ? std::vector<int>{} : bench::CoreList::Parse(o.serverCores);
      for (int n = 0; n < o.nodes; ++n) {
        so.args = {"--threads", "1", "--redis", redis->url(), "--node-id", "n" + std::to_string(n)};
        nodes.push_back(std::make_unique<qtest::ServerProcess>(so));
        if (!cores.empty()) Place(n, std::to_string(cores[size_t(n)]));
      }
      if (!o.dbCores.empty()) {
        const std::string log = nodes.front()->dir() + "/taskset.log";
        Pin(PostmasterPid(database->postgresDir()), o.dbCores, log);
        Pin(redis->pid(), o.dbCores, log);
        for (int c : bench::CoreList::Parse(o.dbCores)) taken.push_back(c);
      }
    }
    for (auto& n : nodes) {
      stopOnSignal.push_back(n->pid());
      // On a shared machine other work lands on the server's core too; a higher
      // priority keeps it from being preempted in the middle of a tick.
      if (o.serverNice != 0) bench::CoreList::Renice(n->pid(), o.serverNice, false);
    }
    if (!taken.empty()) bench::CoreList::PinSelfAwayFrom(taken);
  }

  void Place(int n, const std::string& core) {
    Pin(nodes[size_t(n)]->pid(), core, nodes[size_t(n)]->dir() + "/taskset.log");
    taken.push_back(std::stoi(core));
  }

  // Every node listed in the directory, so the first rooms spread.
  bool AllListed() const {
    if (!redis) return true;
    for (int t = 0; t < 100; ++t) {
      if (redis->cli({"zcard", "qs:nodes"}) == std::to_string(nodes.size())) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }
};

// Per node over the measured window.
struct NodeWindow {
  json before;
  double cpu0 = 0;
};

}  // namespace

int main(int argc, char** argv) {
  Options o;
  try {
    o = Parse(argc, argv);
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 2;
  }
  RaiseFileLimit();
  signal(SIGINT, StopServersAndExit);
  signal(SIGTERM, StopServersAndExit);
  Servers servers(o);
  if (!servers.AllListed()) {
    std::cerr << "not every server joined the room directory\n";
    return 1;
  }
  const qtest::ServerProcess& first = *servers.nodes.front();
  const int nodeCount = int(servers.nodes.size());

  auto seeded = first.http().post("/admin/accounts", {{"count", o.clients}, {"balance", 0}});
  if (seeded.status != 200) {
    std::cerr << "seeding failed: " << seeded.status << " " << seeded.body.substr(0, 200) << "\n";
    return 1;
  }
  std::vector<std::string> tokens;
  const json accounts = seeded.json()["accounts"];
  for (const auto& a : accounts) tokens.push_back(a["session"].get<std::string>());
  if (int(tokens.size()) < o.clients) {
    std::cerr << "only " << tokens.size() << " accounts were seeded\n";
    return 1;
  }

  Shared shared(o);
  for (auto& n : servers.nodes) shared.ports.push_back(n->port());
  std::vector<std::unique_ptr<asio::io_context>> ios;
  std::vector<ThreadStats> stats(static_cast<size_t>(o.threads), ThreadStats(nodeCount));
  for (int t = 0; t < o.threads; ++t) ios.push_back(std::make_unique<asio::io_context>());
  std::vector<std::shared_ptr<Client>> clients;
  // Clients spread over the servers round robin (by room in the one-server run).
  for (int i = 0; i < o.clients; ++i)
    clients.push_back(std::make_shared<Client>(*ios[i % o.threads], shared, stats[i % o.threads], o, i, tokens[i],
                                               shared.ports[size_t((i / (o.cluster() ? 1 : o.roomSize)) % nodeCount)]));
  std::vector<std::thread> threads;
  std::vector<asio::executor_work_guard<asio::io_context::executor_type>> guards;
  for (auto& io : ios) guards.push_back(asio::make_work_guard(*io));
  // Spinning generator threads never sleep in epoll, so a frame the server
  // sends on loopback does not also pay for waking its reader up (a cost that
  // lands on the receiving machine over a real network).
  for (auto& io : ios)
    threads.emplace_back([&io, spin = o.spin] {
      if (!spin) return void(io->run());
      while (!io->stopped())
        if (io->poll() == 0) std::this_thread::yield();
    });
  auto stopClients = [&] {
    shared.stopping = true;
    for (auto& g : guards) g.reset();
    for (auto& io : ios) io->stop();
    for (auto& t : threads) t.join();
  };

  // Connect in batches, so the servers' accept queues never overflow. A
  // cluster run makes the rooms first, then the others search for seats.
  auto setupStart = Clock::now();
  // Batches of 100 every 20 ms, or of 10 at --join-rate.
  const int batch = o.joinRate > 0 ? 10 : 100;
  const auto pause = o.joinRate > 0 ? std::chrono::microseconds(int64_t(10e6 / o.joinRate)) : std::chrono::microseconds(20000);
  auto startClients = [&](bool creators) {
    int started = 0;
    for (int i = 0; i < o.clients; ++i) {
      if (o.cluster() && (i % o.roomSize == 0) != creators) continue;
      asio::post(*ios[i % o.threads], [c = clients[i]] { c->Start(); });
      if (++started % batch == 0) std::this_thread::sleep_for(pause);
    }
  };
  auto waitFor = [&](const std::atomic<int>& count, int target) {
    while (count < target && Clock::now() - setupStart < std::chrono::seconds(120))
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return count >= target;
  };
  bool ready = true;
  if (o.cluster()) {
    startClients(true);
    ready = waitFor(shared.created, shared.rooms);
    if (ready) startClients(false);
  } else {
    startClients(true);
  }
  ready = ready && waitFor(shared.seated, o.clients);
  double setupSeconds = std::chrono::duration<double>(Clock::now() - setupStart).count();
  if (!ready) {
    std::cerr << "only " << shared.created << " rooms and " << shared.seated << " of " << o.clients
              << " clients were seated after 120 s\n";
    stopClients();
    return 1;
  }

  for (int t = 0; t < o.threads; ++t)
    asio::post(*ios[t], [&, t] {
      std::mt19937 random(1000 + t);
      for (int i = t; i < o.clients; i += o.threads) clients[i]->Steady(random);
    });
  std::this_thread::sleep_for(std::chrono::milliseconds(int(o.warmup * 1000)));

  std::vector<NodeWindow> windows(static_cast<size_t>(nodeCount));
  for (int n = 0; n < nodeCount; ++n) {
    windows[size_t(n)].before = Metrics(*servers.nodes[size_t(n)]);
    windows[size_t(n)].cpu0 = bench::ProcessStats::CpuSeconds(servers.nodes[size_t(n)]->pid());
  }
  int64_t closes0 = shared.unexpectedCloses;
  shared.measuring = true;
  auto t0 = Clock::now();
  std::this_thread::sleep_for(std::chrono::milliseconds(int(o.seconds * 1000)));
  shared.measuring = false;
  double window = std::chrono::duration<double>(Clock::now() - t0).count();
  std::vector<json> after(static_cast<size_t>(nodeCount));
  std::vector<double> cpu(static_cast<size_t>(nodeCount)), rss(static_cast<size_t>(nodeCount));
  for (int n = 0; n < nodeCount; ++n) {
    const auto& server = *servers.nodes[size_t(n)];
    cpu[size_t(n)] = bench::ProcessStats::CpuSeconds(server.pid()) - windows[size_t(n)].cpu0;
    after[size_t(n)] = Metrics(server);
    rss[size_t(n)] = bench::ProcessStats::RssMb(server.pid());
  }
  int64_t closes = shared.unexpectedCloses - closes0;

  shared.stopping = true;
  for (int t = 0; t < o.threads; ++t)
    asio::post(*ios[t], [&, t] {
      for (int i = t; i < o.clients; i += o.threads) clients[i]->Stop();
    });
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  stopClients();

  std::vector<std::vector<float>> latencyByNode(static_cast<size_t>(nodeCount));
  std::vector<float> latency, joinMs, createMs;
  int64_t framesIn = 0, patches = 0, writes = 0;
  for (auto& s : stats) {
    for (int n = 0; n < nodeCount; ++n) {
      const auto& l = s.latencyMs[size_t(n)];
      latencyByNode[size_t(n)].insert(latencyByNode[size_t(n)].end(), l.begin(), l.end());
      latency.insert(latency.end(), l.begin(), l.end());
    }
    joinMs.insert(joinMs.end(), s.joinMs.begin(), s.joinMs.end());
    createMs.insert(createMs.end(), s.createMs.begin(), s.createMs.end());
    framesIn += s.framesIn, patches += s.patches, writes += s.writes;
  }
  std::vector<int> clientsOn(static_cast<size_t>(nodeCount), 0);
  for (const auto& c : clients) ++clientsOn[size_t(c->node())];

  json perNode = json::array();
  json total = {{"clients", 0}, {"cpuPercent", 0.0}, {"framesInPerSecond", 0.0}, {"framesOutPerSecond", 0.0},
                {"closes", 0.0}, {"rssMb", 0.0}, {"tickToSendMs", {{"p50", 0.0}, {"p99", 0.0}, {"max", 0.0}}}};
  for (int n = 0; n < nodeCount; ++n) {
    const json& b = windows[size_t(n)].before;
    const json& a = after[size_t(n)];
    auto delta = [&](const char* name) { return a.value(name, 0.0) - b.value(name, 0.0); };
    json node = {{"node", n},
                 {"clients", clientsOn[size_t(n)]},
                 {"connections", a.value("rooms_connections", 0.0)},
                 {"rooms", a.value("rooms_open", 0.0)},
                 {"cpuPercent", 100.0 * cpu[size_t(n)] / window},
                 {"framesInPerSecond", delta("rooms_frames_in_total") / window},
                 {"framesOutPerSecond", delta("rooms_frames_out_total") / window},
                 {"tickToSendMs",
                  {{"p50", 1000 * a.value("rooms_tick_to_send_p50_seconds", 0.0)},
                   {"p99", 1000 * a.value("rooms_tick_to_send_p99_seconds", 0.0)},
                   {"max", 1000 * a.value("rooms_tick_to_send_max_seconds", 0.0)}}},
                 {"endToEndMs", Quantiles(latencyByNode[size_t(n)])},
                 {"closes", delta("rooms_closes_total")},
                 {"rssMb", rss[size_t(n)]}};
    total["clients"] = total["clients"].get<int>() + clientsOn[size_t(n)];
    for (const char* k : {"cpuPercent", "framesInPerSecond", "framesOutPerSecond", "closes", "rssMb"})
      total[k] = total[k].get<double>() + node[k].get<double>();
    for (const char* q : {"p50", "p99", "max"})
      total["tickToSendMs"][q] = std::max(total["tickToSendMs"][q].get<double>(), node["tickToSendMs"][q].get<double>());
    perNode.push_back(node);
  }
  total["tickToSendMs"]["note"] = "the slowest node's quantile (each node keeps its own histogram)";
  total["endToEndMs"] = Quantiles(latency);

  json report = {
      {"clients", o.clients},
      {"rooms", shared.rooms},
      {"roomSize", o.roomSize},
      {"writersPerRoom", std::min(o.writers, o.roomSize)},
      {"writeRateHz", o.rate},
      {"seconds", window},
      {"setupSeconds", setupSeconds},
      {"nodes", nodeCount},
      {"serverCore", o.serverCore},
      {"serverCores", o.serverCores},
      {"dbCores", o.dbCores},
      {"spinningGenerator", o.spin},
      {"generatorThreads", o.threads},
      {"serverNice", o.serverNice},
      {"loadAverage", bench::ProcessStats::LoadAverage()},
      {"perNode", perNode},
      {"total", total},
      {"clientsSaw",
       {{"writesPerSecond", writes / window},
        {"framesPerSecond", framesIn / window},
        {"patchesPerSecond", patches / window},
        {"endToEndMs", Quantiles(latency)},
        {"unexpectedCloses", closes},
        {"errors", shared.errors.load()}}},
  };
  // Kept for the one-server figures' readers: the same numbers under "server".
  if (nodeCount == 1) report["server"] = perNode[0];
  if (o.cluster())
    report["seating"] = {{"createMs", Quantiles(createMs)},
                         {"joinMs", Quantiles(joinMs)},
                         {"redirects", shared.redirects.load()},
                         {"clientsStartedPerSecond", o.joinRate > 0 ? o.joinRate : 5000.0},
                         {"what", "createMs: createRoom until joined (one client a room, started at "
                                  "clientsStartedPerSecond); joinMs: joinRandom until joined, redirect and seat "
                                  "included, for the others, started the same way once every room existed"}};
  std::cout << report.dump(2) << std::endl;
  for (auto& n : servers.nodes) n->stop();
  return closes == 0 && shared.errors == 0 ? 0 : 1;
}
