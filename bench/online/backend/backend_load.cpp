// Open-loop load on the backend: a fixed rate of coin operations (70% level
// grants, 30% hint spends, each with its own opId) over many accounts, with
// latency measured from each operation's scheduled send time, so a slow
// server shows up as latency instead of a slower sender. The server (and
// PostgreSQL) are pinned to the given cores; the generator runs on the others.
// The servers run with their shipped settings (request rate and reason
// windows); the accounts are paced so that no operation is refused by them
// (see AccountPacer), so a refusal is a real error.
//
//   online_backend_load --engine postgresql|sqlite [--rate 1000] [--seconds 60]
//                       [--accounts 10000] [--cores 0,1] [--saturation] [--db-pool N]
//                       [--nodes N --node-cores 0,1:2,3:4,5 --db-cores 6,7]
//                       [--p99-bound-ms 50] [--ramp-from 2000] [--ramp-to 64000] [--step-seconds 10]
//                       [--nice -10] [--no-fsync]
//
// With --nodes, N servers run on the one database (each on its own cores, the
// database on its own), and the workers spread over them round robin: how the
// backend grows from one server to several when the database is shared.
//
// --saturation ramps the rate by a quarter a step until a step is not served
// twice in a row: under 95% of the offered rate, any error, or a p99 above
// --p99-bound-ms. (A step's throughput counts until its last answer, so one
// late answer at its end costs a few percent; a server that cannot keep up
// shows first as a p99 of seconds, its backlog growing over the step.)
// Each step reports the cores the servers, the database and the generator used.
// --nice N renices the servers and the database (all their threads and
// backends), so that other work on a shared machine preempts them less.
// Each step also says what the database's sessions were doing (WaitSampler).
// --no-fsync runs PostgreSQL without syncing its commits: not a set-up to
// deploy, a way to see how much of a limit is the disk's.
#include "AccountPacer.h"
#include "CoreList.h"
#include "KeepAliveClient.h"
#include "ProcessStats.h"
#include "WaitSampler.h"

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
#include <signal.h>
#include <unistd.h>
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
  double p99BoundMs = 50;
  double rampFrom = 2000, rampTo = 64000, stepSeconds = 10;
  int nice = 0;
  bool fsync = true;  // off only to see what the disk costs
};

// The server's level window is 20 a minute; 15 leaves room for an operation
// served a few seconds after it was due.
constexpr int kLevelsPerMinute = 15;
// /admin/accounts makes at most this many in one call.
constexpr int kSeedBatch = 20000;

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

void pin(pid_t pid, const std::string& cores, const std::string& log) {
  qtest::ChildProcess::run({"taskset", "-a", "-p", "-c", cores, std::to_string(pid)}, log);
}

pid_t postmasterPid(const std::string& pgDir) {
  std::ifstream in(pgDir + "/data/postmaster.pid");
  pid_t pid = 0;
  in >> pid;
  return pid;
}

Outcome runLoad(const std::vector<uint16_t>& ports, const std::vector<Account>& accounts, AccountPacer& pacer, double rate,
                double seconds, int workers, const std::string& tag) {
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
  std::uniform_real_distribution<double> mix(0, 1);
  const int64_t total = static_cast<int64_t>(rate * seconds);
  const auto start = Clock::now() + std::chrono::milliseconds(100);
  for (int64_t i = 0; i < total; ++i) {
    const auto due = start + std::chrono::nanoseconds(static_cast<int64_t>(i * 1e9 / rate));
    std::this_thread::sleep_until(due);
    const int64_t dueMs = std::chrono::duration_cast<std::chrono::milliseconds>(due.time_since_epoch()).count();
    const AccountPacer::Pick pick = pacer.Next(dueMs, mix(random) < 0.3);
    queue.push({due, pick.account, pick.spend, tag + "-" + std::to_string(i)});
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
          {"grants", o.grants},
          {"spends", o.spends},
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
    else if (a == "--p99-bound-ms") o.p99BoundMs = std::stod(next());
    else if (a == "--ramp-from") o.rampFrom = std::stod(next());
    else if (a == "--ramp-to") o.rampTo = std::stod(next());
    else if (a == "--step-seconds") o.stepSeconds = std::stod(next());
    else if (a == "--nice") o.nice = std::stoi(next());
    else if (a == "--no-fsync") o.fsync = false;
    else throw std::invalid_argument("unknown option " + a);
  }
  if (o.rate <= 0 || o.rate > 200000 || o.seconds <= 0 || o.seconds > 600 || o.accounts < 1 || o.accounts > 200000 ||
      o.workers < 1 || o.workers > 1024 || o.rampFrom <= 0 || o.rampTo > 200000 || o.stepSeconds <= 0 ||
      o.stepSeconds > 120)
    throw std::invalid_argument("an option is out of range");
  return o;
}

// A load run stopped by a signal takes its servers and database with it.
std::vector<pid_t> stopOnSignal;
void StopAllAndExit(int) {
  for (pid_t pid : stopOnSignal) kill(pid, SIGTERM);
  _exit(3);
}

// Seeds `count` accounts in batches of at most kSeedBatch (one call each).
bool seedAccounts(const qtest::ServerProcess& server, int count, std::vector<Account>& out) {
  for (int batch = 0; int(out.size()) < count; ++batch) {
    const int n = std::min(kSeedBatch, count - int(out.size()));
    const auto seeded = server.http().post(
        "/admin/accounts", {{"count", n}, {"balance", 10000}, {"prefix", "bulk" + std::to_string(batch)}});
    if (seeded.status != 200) {
      std::cerr << "seeding failed: " << seeded.status << " " << seeded.body.substr(0, 200) << "\n";
      return false;
    }
    const json accounts = seeded.json()["accounts"];
    if (accounts.empty()) return false;
    for (const auto& a : accounts) out.push_back({a["session"].get<std::string>()});
  }
  return true;
}

// The cores each part used over one load run.
struct Meters {
  std::vector<bench::CpuMeter> servers;
  bench::CpuMeter database, generator;
  WaitSampler waits;
  void start() {
    for (auto& m : servers) m.Start();
    database.Start();
    generator.Start();
    waits.Start();
  }
  json cores(double seconds) {
    json perServer = json::array();
    for (const auto& m : servers) perServer.push_back(m.CoresSinceStart(seconds));
    return {{"servers", perServer},
            {"database", database.CoresSinceStart(seconds)},
            {"generator", generator.CoresSinceStart(seconds)},
            {"loadAverage", bench::ProcessStats::LoadAverage()},
            {"databaseSessions", waits.Stop()}};
  }
};

json measured(const std::vector<uint16_t>& ports, const std::vector<Account>& accounts, AccountPacer& pacer, Meters& meters,
              double rate, double seconds, int workers, const std::string& tag) {
  meters.start();
  Outcome run = runLoad(ports, accounts, pacer, rate, seconds, workers, tag);
  json s = summarize(run, rate);
  s["cores"] = meters.cores(run.elapsed);
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  std::vector<std::string> nodeCores;
  std::vector<int> serverCores;
  try {
    o = parse(argc, argv);
    // One server sharing --cores with the database, or --nodes servers each on
    // its part of --node-cores ("0,1:2,3:4,5") and the database on --db-cores.
    if (o.nodes > 0) {
      size_t start = 0;
      while (start <= o.nodeCores.size()) {
        size_t end = o.nodeCores.find(':', start);
        if (end == std::string::npos) end = o.nodeCores.size();
        nodeCores.push_back(o.nodeCores.substr(start, end - start));
        start = end + 1;
      }
      if (int(nodeCores.size()) < o.nodes || o.dbCores.empty())
        throw std::invalid_argument("--nodes N needs N groups in --node-cores and --db-cores");
    }
    // "--cores -" pins nothing (the smoke run).
    if (o.nodes > 0 || o.cores != "-") serverCores = bench::CoreList::Parse(o.nodes > 0 ? o.dbCores : o.cores);
    for (int n = 0; n < o.nodes; ++n)
      for (int c : bench::CoreList::Parse(nodeCores[size_t(n)])) serverCores.push_back(c);
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 2;
  }
  qtest::TestDatabase database(o.engine, o.fsync);
  qtest::ServerProcess::Options options;
  options.db = database.url();
  options.args = {"--threads", "2"};
  if (o.dbPool > 0) options.args.insert(options.args.end(), {"--db-pool", std::to_string(o.dbPool)});
  // The shipped settings: the per-account request rate stays as players get it.
  std::vector<std::unique_ptr<qtest::ServerProcess>> servers;
  for (int n = 0; n < std::max(1, o.nodes); ++n) {
    servers.push_back(std::make_unique<qtest::ServerProcess>(options));
    if (o.cores != "-" || o.nodes > 0)
      pin(servers.back()->pid(), o.nodes > 0 ? nodeCores[size_t(n)] : o.cores, servers.back()->dir() + "/taskset.log");
  }
  qtest::ServerProcess& server = *servers.front();
  std::vector<uint16_t> ports;
  for (auto& s : servers) ports.push_back(s->port());
  const pid_t dbPid = database.postgres() ? postmasterPid(database.postgresDir()) : 0;
  if (dbPid > 0 && (o.cores != "-" || o.nodes > 0))
    pin(dbPid, o.nodes > 0 ? o.dbCores : o.cores, server.dir() + "/taskset.log");
  if (o.cores != "-" || o.nodes > 0) bench::CoreList::PinSelfAwayFrom(serverCores);
  for (auto& s : servers) stopOnSignal.push_back(s->pid());
  if (dbPid > 0) stopOnSignal.push_back(dbPid);
  signal(SIGINT, StopAllAndExit);
  signal(SIGTERM, StopAllAndExit);
  if (o.nice != 0) {
    for (auto& s : servers) bench::CoreList::Renice(s->pid(), o.nice, false);
    if (dbPid > 0) bench::CoreList::Renice(dbPid, o.nice, true);
  }

  std::vector<Account> accounts;
  const auto seedStart = Clock::now();
  if (!seedAccounts(server, o.accounts, accounts)) return 1;
  const double seedSeconds = std::chrono::duration<double>(Clock::now() - seedStart).count();

  Meters meters{{}, bench::CpuMeter(dbPid > 0 ? std::vector<pid_t>{dbPid} : std::vector<pid_t>{}, true),
                bench::CpuMeter({getpid()}, false), WaitSampler(database.postgresDir())};
  for (auto& s : servers) meters.servers.emplace_back(std::vector<pid_t>{s->pid()}, false);
  AccountPacer pacer(int(accounts.size()), kLevelsPerMinute);

  json report = {{"engine", o.engine}, {"serverCores", o.cores}, {"seconds", o.seconds}, {"accounts", o.accounts},
                 {"seedSeconds", seedSeconds}, {"dbPool", o.dbPool}, {"nodes", std::max(1, o.nodes)},
                 {"nodeCores", o.nodeCores}, {"dbCores", o.dbCores}, {"workers", o.workers},
                 {"levelsPerMinutePerAccount", kLevelsPerMinute}, {"nice", o.nice}, {"fsync", o.fsync}};
  report["run"] = measured(ports, accounts, pacer, meters, o.rate, o.seconds, o.workers, "main");
  const json& run = report["run"];
  const bool mainClean = run["errors"] == 0;

  if (o.saturation) {
    json steps = json::array();
    double best = 0;
    json first;  // the first step not served
    auto served = [&](const json& s) {
      return s["throughput"].get<double>() >= 0.95 * s["offeredRate"].get<double>() && s["errors"] == 0 &&
             s["p99ms"].get<double>() <= o.p99BoundMs;
    };
    for (double rate = o.rampFrom; rate <= o.rampTo && first.is_null(); rate *= 1.25) {
      // A step that misses is run once more: a single stall of the shared
      // machine's disk (a few hundred ms) is enough to lift one step's p99.
      for (int attempt = 0; attempt < 2; ++attempt) {
        json s = measured(ports, accounts, pacer, meters, std::round(rate), o.stepSeconds, o.workers,
                          "sat" + std::to_string(int(rate)) + "-" + std::to_string(attempt));
        s["attempt"] = attempt + 1;
        steps.push_back(s);
        std::cout << s.dump() << std::endl;
        if (served(s)) {
          best = s["offeredRate"];
          break;
        }
        if (attempt == 1) first = s;
      }
    }
    report["saturation"] = {
        {"steps", steps},
        {"highestRateServed", best},
        {"firstRateNotServed", first.is_null() ? json() : first["offeredRate"]},
        {"throughputThere", first.is_null() ? json() : first["throughput"]},
        {"rule", "the highest offered rate served at >= 95% with 0 errors and p99 <= " + std::to_string(int(o.p99BoundMs)) +
                     " ms, " + std::to_string(int(o.stepSeconds)) +
                     " s a step, a quarter more each step; a step that misses is run once more"}};
  }
  report["levelsMadeSpends"] = pacer.levelsMadeSpends();
  const auto check = server.http().get("/admin/wallet/check");
  report["invariants"] = check.json();
  std::cout << report.dump(2) << std::endl;
  for (auto& s : servers) s->stop();
  const json& inv = report["invariants"];
  const bool invariantsHold = inv.value("negativeBalances", 1) == 0 && inv.value("ledgerMismatches", 1) == 0;
  return mainClean && invariantsHold ? 0 : 1;
}
