// Open-loop load on the backend: a fixed rate of coin operations (70% level
// grants, 30% hint spends, each with its own opId) over many accounts, with
// latency measured from each operation's scheduled send time, so a slow
// server shows up as latency instead of a slower sender. The server (and
// PostgreSQL) are pinned to the given cores; the generator runs on the others.
//
//   online_backend_load --engine postgresql|sqlite [--rate 1000] [--seconds 60]
//                       [--accounts 10000] [--cores 0,1] [--saturation] [--db-pool N]
//                       [--nodes N --node-cores 0,1:2,3:4,5 --db-cores 6,7]
//
// With --nodes, N servers run on the one database (each on its own cores, the
// database on its own), and the workers spread over them round robin: how the
// backend grows from one server to several when the database is shared.
#include "KeepAliveClient.h"

#include "online/ChildProcess.h"
#include "online/ServerProcess.h"
#include "online/TestDatabase.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <sched.h>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using nlohmann::json;

struct Options {
  std::string engine = "postgresql";
  double rate = 1000;
  double seconds = 60;
  int accounts = 10000;
  std::string cores = "0,1";
  bool saturation = false;
  int workers = 128;
  int dbPool = 0;  // 0: the server's default
  int nodes = 0;   // 0: one server sharing --cores with the database
  std::string nodeCores, dbCores;
};

struct Account {
  std::string session;
};

struct Op {
  Clock::time_point scheduled;
  int account;
  bool spend;
  std::string opId;
};

struct Outcome {
  std::vector<double> latencyMs;
  int64_t ok = 0;
  int64_t errors = 0;
  int64_t grants = 0, spends = 0;
  std::map<int, int64_t> errorsByStatus;  // 0: no answer; 422: refused by a reason's window
  double elapsed = 0;
};

// A queue of due operations: the scheduler pushes at each op's time, the
// workers pop; an op waiting here is counted in its latency.
class OpQueue {
 public:
  void push(Op op) {
    {
      std::lock_guard lock(mutex_);
      ops_.push_back(std::move(op));
    }
    ready_.notify_one();
  }
  bool pop(Op& out) {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [&] { return done_ || !ops_.empty(); });
    if (ops_.empty()) return false;
    out = std::move(ops_.front());
    ops_.pop_front();
    return true;
  }
  void finish() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    ready_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<Op> ops_;
  bool done_ = false;
};

std::vector<int> parseCores(const std::string& text) {
  std::vector<int> out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(',', start);
    if (end == std::string::npos) end = text.size();
    out.push_back(std::stoi(text.substr(start, end - start)));
    start = end + 1;
  }
  return out;
}

// The generator stays off the cores the server runs on.
void pinSelfAwayFrom(const std::vector<int>& serverCores) {
  cpu_set_t set;
  CPU_ZERO(&set);
  const int n = static_cast<int>(std::thread::hardware_concurrency());
  for (int c = 0; c < n; ++c)
    if (std::find(serverCores.begin(), serverCores.end(), c) == serverCores.end()) CPU_SET(c, &set);
  sched_setaffinity(0, sizeof set, &set);
}

void pin(pid_t pid, const std::string& cores, const std::string& log) {
  qtest::ChildProcess::run({"taskset", "-a", "-p", "-c", cores, std::to_string(pid)}, log);
}

pid_t postmasterPid(const std::string& pgDir) {
  std::ifstream in(pgDir + "/data/postmaster.pid");
  pid_t pid = 0;
  in >> pid;
  return pid;
}

Outcome runLoad(const std::vector<uint16_t>& ports, const std::vector<Account>& accounts, double rate, double seconds, int workers,
                const std::string& tag) {
  OpQueue queue;
  std::mutex resultMutex;
  Outcome out;
  std::vector<std::thread> threads;
  for (int w = 0; w < workers; ++w)
    threads.emplace_back([&, w] {
      KeepAliveClient client(ports[size_t(w) % ports.size()]);
      std::vector<double> latencies;
      int64_t ok = 0, errors = 0, grants = 0, spends = 0;
      std::map<int, int64_t> byStatus;
      Op op;
      while (queue.pop(op)) {
        const json body = op.spend ? json{{"opId", op.opId}, {"amount", 10}, {"reason", "hint"}}
                                   : json{{"opId", op.opId}, {"amount", 5}, {"reason", "level"}};
        const int status = client.post(op.spend ? "/v1/wallet/CN/subtract" : "/v1/wallet/CN/add", body.dump(),
                                       accounts[op.account].session);
        latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - op.scheduled).count());
        if (status == 200) {
          ++ok;
          (op.spend ? spends : grants)++;
        } else {
          ++errors;
          ++byStatus[status];
        }
      }
      std::lock_guard lock(resultMutex);
      out.latencyMs.insert(out.latencyMs.end(), latencies.begin(), latencies.end());
      out.ok += ok, out.errors += errors, out.grants += grants, out.spends += spends;
      for (auto [status, n] : byStatus) out.errorsByStatus[status] += n;
    });

  std::mt19937 random(12345);
  std::uniform_int_distribution<int> pick(0, static_cast<int>(accounts.size()) - 1);
  std::uniform_real_distribution<double> mix(0, 1);
  const int64_t total = static_cast<int64_t>(rate * seconds);
  const auto start = Clock::now() + std::chrono::milliseconds(100);
  for (int64_t i = 0; i < total; ++i) {
    const auto due = start + std::chrono::nanoseconds(static_cast<int64_t>(i * 1e9 / rate));
    std::this_thread::sleep_until(due);
    queue.push({due, pick(random), mix(random) < 0.3, tag + "-" + std::to_string(i)});
  }
  queue.finish();
  for (auto& t : threads) t.join();
  out.elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  return out;
}

double percentile(std::vector<double>& v, double p) {
  if (v.empty()) return 0;
  const size_t k = std::min(v.size() - 1, static_cast<size_t>(p * (v.size() - 1)));
  std::nth_element(v.begin(), v.begin() + static_cast<long>(k), v.end());
  return v[k];
}

json summarize(Outcome& o, double rate) {
  const double p50 = percentile(o.latencyMs, 0.50), p99 = percentile(o.latencyMs, 0.99);
  const double max = o.latencyMs.empty() ? 0 : *std::max_element(o.latencyMs.begin(), o.latencyMs.end());
  return {{"offeredRate", rate},
          {"throughput", (o.ok + o.errors) / o.elapsed},
          {"ok", o.ok},
          {"errors", o.errors},
          {"errorsByStatus", [&] {
             json m = json::object();
             for (auto [status, n] : o.errorsByStatus) m[std::to_string(status)] = n;
             return m;
           }()},
          {"p50ms", p50},
          {"p99ms", p99},
          {"maxms", max}};
}

Options parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto next = [&]() -> std::string {
      if (i + 1 >= argc) throw std::invalid_argument(a + " needs a value");
      return argv[++i];
    };
    if (a == "--engine") o.engine = next();
    else if (a == "--rate") o.rate = std::stod(next());
    else if (a == "--seconds") o.seconds = std::stod(next());
    else if (a == "--accounts") o.accounts = std::stoi(next());
    else if (a == "--cores") o.cores = next();
    else if (a == "--workers") o.workers = std::stoi(next());
    else if (a == "--saturation") o.saturation = true;
    else if (a == "--db-pool") o.dbPool = std::stoi(next());
    else if (a == "--nodes") o.nodes = std::stoi(next());
    else if (a == "--node-cores") o.nodeCores = next();
    else if (a == "--db-cores") o.dbCores = next();
    else throw std::invalid_argument("unknown option " + a);
  }
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  try {
    o = parse(argc, argv);
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 2;
  }
  // One server sharing --cores with the database, or --nodes servers each on
  // its part of --node-cores ("0,1:2,3:4,5") and the database on --db-cores.
  std::vector<std::string> nodeCores;
  if (o.nodes > 0) {
    size_t start = 0;
    while (start <= o.nodeCores.size()) {
      size_t end = o.nodeCores.find(':', start);
      if (end == std::string::npos) end = o.nodeCores.size();
      nodeCores.push_back(o.nodeCores.substr(start, end - start));
      start = end + 1;
    }
    if (int(nodeCores.size()) < o.nodes || o.dbCores.empty()) {
      std::cerr << "--nodes N needs N groups in --node-cores and --db-cores\n";
      return 2;
    }
  }
  std::vector<int> serverCores = parseCores(o.nodes > 0 ? o.dbCores : o.cores);
  for (int n = 0; n < o.nodes; ++n)
    for (int c : parseCores(nodeCores[size_t(n)])) serverCores.push_back(c);
  qtest::TestDatabase database(o.engine, /*fsync=*/true);
  qtest::ServerProcess::Options options;
  options.db = database.url();
  options.args = {"--threads", "2"};
  if (o.dbPool > 0) options.args.insert(options.args.end(), {"--db-pool", std::to_string(o.dbPool)});
  options.config = R"({"backend":{"rateLimit":{"perSecond":1000,"burst":1000}}})";
  std::vector<std::unique_ptr<qtest::ServerProcess>> servers;
  for (int n = 0; n < std::max(1, o.nodes); ++n) {
    servers.push_back(std::make_unique<qtest::ServerProcess>(options));
    pin(servers.back()->pid(), o.nodes > 0 ? nodeCores[size_t(n)] : o.cores, servers.back()->dir() + "/taskset.log");
  }
  qtest::ServerProcess& server = *servers.front();
  std::vector<uint16_t> ports;
  for (auto& s : servers) ports.push_back(s->port());
  if (database.postgres())
    pin(postmasterPid(database.postgresDir()), o.nodes > 0 ? o.dbCores : o.cores, server.dir() + "/taskset.log");
  pinSelfAwayFrom(serverCores);

  const auto seeded = server.http().post("/admin/accounts", {{"count", o.accounts}, {"balance", 1000}});
  if (seeded.status != 200) {
    std::cerr << "seeding failed: " << seeded.status << " " << seeded.body.substr(0, 200) << "\n";
    return 1;
  }
  std::vector<Account> accounts;
  const json seededAccounts = seeded.json()["accounts"];
  for (const auto& a : seededAccounts) accounts.push_back({a["session"].get<std::string>()});
  if (accounts.empty()) {
    std::cerr << "no accounts were seeded\n";
    return 1;
  }

  Outcome main = runLoad(ports, accounts, o.rate, o.seconds, o.workers, "main");
  json report = {{"engine", o.engine}, {"serverCores", o.cores}, {"seconds", o.seconds}, {"accounts", o.accounts},
                 {"dbPool", o.dbPool}, {"nodes", std::max(1, o.nodes)}, {"nodeCores", o.nodeCores},
                 {"dbCores", o.dbCores}};
  report["run"] = summarize(main, o.rate);
  const auto check = server.http().get("/admin/wallet/check");
  report["invariants"] = check.json();
  report["acknowledged"] = main.ok;

  if (o.saturation) {
    json steps = json::array();
    const json& run = report["run"];
    double best = run["throughput"].get<double>() >= 0.98 * o.rate && run["errors"] == 0 ? o.rate : 0;
    for (double rate : {1500.0, 2000.0, 3000.0, 4000.0, 6000.0, 8000.0, 12000.0}) {
      Outcome step = runLoad(ports, accounts, rate, 10, o.workers, "sat" + std::to_string(int(rate)));
      json s = summarize(step, rate);
      steps.push_back(s);
      std::cout << s.dump() << std::endl;
      const bool keptUp = s["throughput"].get<double>() >= 0.98 * rate && s["errors"] == 0;
      if (!keptUp) break;
      best = rate;
    }
    report["saturation"] = {{"steps", steps},
                            {"highestRateKeptUp", best},
                            {"rule", "the highest offered rate served at >= 98% with 0 errors, 10 s per step; p99 per step"}};
  }
  std::cout << report.dump(2) << std::endl;
  for (auto& s : servers) s->stop();
  return 0;
}
