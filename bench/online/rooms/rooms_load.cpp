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
//                     [--server-nice -10]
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
#include <memory>
#include <mutex>
#include <random>
#include <sstream>
#include <thread>
#include <vector>

#include "online/ChildProcess.h"
#include "online/ServerProcess.h"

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
};

int64_t NowNs() { return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count(); }

// What every client shares: room ids, view ids by room and seat, and when each
// step of each view was written.
struct Shared {
  explicit Shared(const Options& o)
      : rooms((o.clients + o.roomSize - 1) / o.roomSize),
        roomIds(rooms),
        roomReady(rooms),
        views(size_t(rooms) * o.roomSize),
        writeNs(size_t(o.clients) * kSteps) {}
  int rooms;
  std::mutex roomMutex;
  std::vector<std::string> roomIds;
  std::vector<std::atomic<bool>> roomReady;
  std::vector<std::atomic<int>> views;
  std::vector<std::atomic<int64_t>> writeNs;
  std::atomic<int> seated{0};
  std::atomic<bool> steady{false}, stopping{false}, measuring{false};
  std::atomic<int64_t> unexpectedCloses{0}, errors{0};
};

// Per I/O thread: only its own clients touch it.
struct ThreadStats {
  std::vector<float> latencyMs;
  int64_t framesIn = 0, patches = 0, writes = 0;
};

class Client : public std::enable_shared_from_this<Client> {
 public:
  Client(asio::io_context& io, Shared& shared, ThreadStats& stats, const Options& o, int index, std::string token,
         uint16_t port)
      : io_(io), shared_(shared), stats_(stats), o_(o), index_(index), room_(index / o.roomSize),
        seat_(index % o.roomSize), token_(std::move(token)), port_(port), ws_(io), timer_(io) {}

  void Start() {
    auto self = shared_from_this();
    tcp::endpoint ep(asio::ip::make_address("127.0.0.1"), port_);
    beast::get_lowest_layer(ws_).async_connect(ep, [self](beast::error_code ec) {
      if (ec) return self->Failed("connect", ec);
      self->ws_.set_option(websocket::stream_base::decorator([t = self->token_](websocket::request_type& r) {
        r.set(beast::http::field::authorization, "Bearer " + t);
        r.set(beast::http::field::sec_websocket_protocol, "quibbly.rooms.v1");
      }));
      self->ws_.async_handshake("127.0.0.1", "/rooms", [self](beast::error_code ec) {
        if (ec) return self->Failed("handshake", ec);
        self->ws_.text(true);
        self->Read();
        self->Send(json{{"t", "hello"}, {"v", 1}, {"gameVersion", "bench"}, {"name", "P" + std::to_string(self->index_)},
                        {"avatar", self->index_ % 8}}
                       .dump());
      });
    });
  }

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
    beast::error_code ignored;
    ws_.async_close(websocket::close_code::normal, [self = shared_from_this()](beast::error_code) {});
  }

 private:
  bool writer() const { return seat_ < o_.writers; }

  void Failed(const char* what, beast::error_code ec) {
    if (shared_.stopping) return;
    if (++shared_.unexpectedCloses <= 5)
      std::cerr << "client " << index_ << ": " << what << ": " << ec.message() << " (close " << ws_.reason().code
                << ")" << std::endl;
  }

  void Read() {
    ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code ec, size_t) {
      if (ec) return self->Failed("read", ec);
      self->OnMessage();
      self->buffer_.consume(self->buffer_.size());
      self->Read();
    });
  }

  void Send(std::string text) {
    out_.push_back(std::move(text));
    if (!writing_) Write();
  }

  void Write() {
    writing_ = true;
    ws_.async_write(asio::buffer(out_.front()), [self = shared_from_this()](beast::error_code ec, size_t) {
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
    shared_.writeNs[size_t(index_) * kSteps + step_] = NowNs();
    if (shared_.measuring) ++stats_.writes;
    char text[128];
    snprintf(text, sizeof text, R"({"t":"state","view":%d,"d":{"level":%.4f}})", view_, step_ * kStep);
    Send(text);
  }

  void OnMessage() {
    const int64_t now = NowNs();
    if (shared_.measuring) ++stats_.framesIn;
    const std::string text = beast::buffers_to_string(buffer_.data());
    // Patches are most of the traffic: read them without a full parse first.
    json j = json::parse(text, nullptr, false);
    if (!j.is_object()) return;
    const std::string t = j.value("t", "");
    if (t == "patch") return Patch(j, now);
    if (t == "connected") return Join();
    if (t == "joined") {
      actor_ = j.value("actor", 0);
      if (seat_ == 0) {
        {
          std::lock_guard lock(shared_.roomMutex);
          shared_.roomIds[room_] = j.value("room", "");
        }
        shared_.roomReady[room_] = true;
      }
      Send(json{{"t", "instantiate"}, {"req", 1}, {"prefab", "Player"}}.dump());
      return;
    }
    if (t == "spawned" && j.value("owner", -1) == actor_ && j.contains("req")) {
      view_ = j.value("view", 0);
      shared_.views[size_t(room_) * o_.roomSize + seat_] = view_;
      ++shared_.seated;
      return;
    }
    if (t == "error" || t == "joinRoomFailed" || t == "createRoomFailed") {
      if (++shared_.errors <= 5) std::cerr << "client " << index_ << ": " << text << std::endl;
    }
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

  void Patch(const json& j, int64_t now) {
    if (!shared_.measuring) return;
    ++stats_.patches;
    auto views = j.find("views");
    if (views == j.end() || !views->is_object()) return;
    for (const auto& [key, d] : views->items()) {
      auto level = d.find("level");
      if (level == d.end() || !level->is_number()) continue;
      int view = std::atoi(key.c_str());
      int step = int(std::lround(level->get<double>() / kStep));
      if (step < 0 || step >= kSteps) continue;
      for (int s = 0; s < o_.roomSize; ++s) {
        if (shared_.views[size_t(room_) * o_.roomSize + s] != view) continue;
        int writer = room_ * o_.roomSize + s;
        int64_t wrote = shared_.writeNs[size_t(writer) * kSteps + step];
        if (wrote > 0 && now >= wrote) stats_.latencyMs.push_back(float((now - wrote) / 1e6));
        break;
      }
    }
  }

  asio::io_context& io_;
  Shared& shared_;
  ThreadStats& stats_;
  const Options& o_;
  int index_, room_, seat_;
  std::string token_;
  uint16_t port_;
  websocket::stream<beast::tcp_stream> ws_;
  beast::flat_buffer buffer_;
  asio::steady_timer timer_;
  std::deque<std::string> out_;
  bool writing_ = false, stopped_ = false;
  int actor_ = 0, view_ = 0, step_ = 0;
  Clock::time_point next_;
  std::chrono::nanoseconds period_{0};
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
    else throw std::invalid_argument("unknown option " + a);
  }
  if (o.clients < 1 || o.clients > 20000 || o.roomSize < 1 || o.roomSize > 4 || o.seconds <= 0 || o.seconds > 600 ||
      o.rate <= 0 || o.rate > 29 || o.threads < 1 || o.threads > 16)
    throw std::invalid_argument("an option is out of range");
  return o;
}

// Enough descriptors for every client (and, inherited, for the server).
void RaiseFileLimit() {
  rlimit r{};
  getrlimit(RLIMIT_NOFILE, &r);
  r.rlim_cur = r.rlim_max;
  setrlimit(RLIMIT_NOFILE, &r);
}

void PinAwayFrom(int core) {
  cpu_set_t set;
  CPU_ZERO(&set);
  const int n = int(std::thread::hardware_concurrency());
  for (int c = 0; c < n; ++c)
    if (c != core) CPU_SET(c, &set);
  sched_setaffinity(0, sizeof set, &set);
}

// Every thread of a process at that nice value (a thread's priority is its own).
void Renice(pid_t pid, int nice) {
  std::error_code ec;
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec))
    if (setpriority(PRIO_PROCESS, id_t(std::stoi(task.path().filename().string())), nice) != 0)
      std::cerr << "renice of thread " << task.path().filename().string() << " failed\n";
}

// utime + stime of a process, in seconds.
double CpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string all((std::istreambuf_iterator<char>(in)), {});
  size_t close = all.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream rest(all.substr(close + 2));
  std::string field;
  double utime = 0, stime = 0;
  for (int i = 3; rest >> field; ++i) {
    if (i == 14) utime = std::stod(field);
    if (i == 15) {
      stime = std::stod(field);
      break;
    }
  }
  return (utime + stime) / double(sysconf(_SC_CLK_TCK));
}

double RssMb(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return 0;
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

// A load run stopped by a signal takes its server with it.
volatile pid_t serverPid = 0;
void StopServerAndExit(int) {
  if (serverPid > 0) kill(serverPid, SIGTERM);
  _exit(3);
}

double LoadAverage() {
  std::ifstream in("/proc/loadavg");
  double one = 0;
  in >> one;
  return one;
}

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
  qtest::ServerProcess::Options so;
  so.args = {"--threads", "1"};
  qtest::ServerProcess server(so);
  serverPid = server.pid();
  signal(SIGINT, StopServerAndExit);
  signal(SIGTERM, StopServerAndExit);
  if (o.serverCore >= 0) {
    qtest::ChildProcess::run({"taskset", "-a", "-p", "-c", std::to_string(o.serverCore), std::to_string(server.pid())},
                             server.dir() + "/taskset.log");
    PinAwayFrom(o.serverCore);
  }
  // On a shared machine other work lands on the server's core too; a higher
  // priority keeps it from being preempted in the middle of a tick.
  if (o.serverNice != 0) Renice(server.pid(), o.serverNice);

  auto seeded = server.http().post("/admin/accounts", {{"count", o.clients}, {"balance", 0}});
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
  std::vector<std::unique_ptr<asio::io_context>> ios;
  std::vector<ThreadStats> stats(o.threads);
  for (int t = 0; t < o.threads; ++t) ios.push_back(std::make_unique<asio::io_context>());
  std::vector<std::shared_ptr<Client>> clients;
  for (int i = 0; i < o.clients; ++i)
    clients.push_back(std::make_shared<Client>(*ios[i % o.threads], shared, stats[i % o.threads], o, i, tokens[i],
                                               server.port()));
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

  // Connect in batches, so the server's accept queue never overflows.
  auto setupStart = Clock::now();
  for (int i = 0; i < o.clients; ++i) {
    asio::post(*ios[i % o.threads], [c = clients[i]] { c->Start(); });
    if (i % 100 == 99) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  while (shared.seated < o.clients && Clock::now() - setupStart < std::chrono::seconds(60))
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  double setupSeconds = std::chrono::duration<double>(Clock::now() - setupStart).count();
  if (shared.seated < o.clients) {
    std::cerr << "only " << shared.seated << " of " << o.clients << " clients were seated after 60 s\n";
    shared.stopping = true;
    for (auto& g : guards) g.reset();
    for (auto& io : ios) io->stop();
    for (auto& t : threads) t.join();
    return 1;
  }

  for (int t = 0; t < o.threads; ++t)
    asio::post(*ios[t], [&, t] {
      std::mt19937 random(1000 + t);
      for (int i = t; i < o.clients; i += o.threads) clients[i]->Steady(random);
    });
  std::this_thread::sleep_for(std::chrono::milliseconds(int(o.warmup * 1000)));

  json before = Metrics(server);
  double cpu0 = CpuSeconds(server.pid());
  int64_t closes0 = shared.unexpectedCloses;
  shared.measuring = true;
  auto t0 = Clock::now();
  std::this_thread::sleep_for(std::chrono::milliseconds(int(o.seconds * 1000)));
  shared.measuring = false;
  double window = std::chrono::duration<double>(Clock::now() - t0).count();
  double cpu = CpuSeconds(server.pid()) - cpu0;
  json after = Metrics(server);
  double rss = RssMb(server.pid());
  int64_t closes = shared.unexpectedCloses - closes0;

  shared.stopping = true;
  for (int t = 0; t < o.threads; ++t)
    asio::post(*ios[t], [&, t] {
      for (int i = t; i < o.clients; i += o.threads) clients[i]->Stop();
    });
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  for (auto& g : guards) g.reset();
  for (auto& io : ios) io->stop();
  for (auto& t : threads) t.join();

  std::vector<float> latency;
  int64_t framesIn = 0, patches = 0, writes = 0;
  for (auto& s : stats) {
    latency.insert(latency.end(), s.latencyMs.begin(), s.latencyMs.end());
    framesIn += s.framesIn, patches += s.patches, writes += s.writes;
  }
  auto delta = [&](const char* name) { return after.value(name, 0.0) - before.value(name, 0.0); };
  const double maxMs = latency.empty() ? 0 : *std::max_element(latency.begin(), latency.end());
  json report = {
      {"clients", o.clients},
      {"rooms", shared.rooms},
      {"roomSize", o.roomSize},
      {"writersPerRoom", std::min(o.writers, o.roomSize)},
      {"writeRateHz", o.rate},
      {"seconds", window},
      {"setupSeconds", setupSeconds},
      {"serverCore", o.serverCore},
      {"spinningGenerator", o.spin},
      {"serverNice", o.serverNice},
      {"loadAverage", LoadAverage()},
      {"server",
       {{"cpuPercent", 100.0 * cpu / window},
        {"framesInPerSecond", delta("rooms_frames_in_total") / window},
        {"framesOutPerSecond", delta("rooms_frames_out_total") / window},
        {"tickToSendMs",
         {{"p50", 1000 * after.value("rooms_tick_to_send_p50_seconds", 0.0)},
          {"p99", 1000 * after.value("rooms_tick_to_send_p99_seconds", 0.0)},
          {"max", 1000 * after.value("rooms_tick_to_send_max_seconds", 0.0)}}},
        {"closes", delta("rooms_closes_total")},
        {"connections", after.value("rooms_connections", 0.0)},
        {"rssMb", rss}}},
      {"clientsSaw",
       {{"writesPerSecond", writes / window},
        {"framesPerSecond", framesIn / window},
        {"patchesPerSecond", patches / window},
        {"endToEndMs", {{"p50", Percentile(latency, 0.5)}, {"p99", Percentile(latency, 0.99)}, {"max", maxMs}}},
        {"unexpectedCloses", closes},
        {"errors", shared.errors.load()}}},
  };
  std::cout << report.dump(2) << std::endl;
  server.stop();
  return closes == 0 && shared.errors == 0 ? 0 : 1;
}
