#include "online/RedisProcess.h"

#include "online/ChildProcess.h"

#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace qtest {

namespace fs = std::filesystem;

// Runs a private Redis server on a Unix socket in a temporary directory. start returns only once
// the server answers a ping, and stop ends it and resets pid_, so the two can be alternated to
// play a restart. pause and resume freeze the live process instead. cli runs redis-cli against the
// socket and returns its output as text.
bool RedisProcess::installed() { return fs::exists("/usr/bin/redis-server") && fs::exists("/usr/bin/redis-cli"); }

RedisProcess::RedisProcess() : dir_("quibbly-redis") {
  if (!installed()) throw std::runtime_error("redis-server is not installed");
  start();
}

RedisProcess::~RedisProcess() { stop(); }

void RedisProcess::start() {
  if (pid_ > 0) return;
  // A socket file left by an earlier run would pass the existence check below before the new
  // server listens.
  fs::remove(socket());
  // Port 0 turns TCP off. With snapshots and the append-only file disabled, a restarted server
  // begins empty.
  pid_ = ChildProcess::spawn({"redis-server", "--port", "0", "--unixsocket", socket(), "--unixsocketperm", "700",
                              "--save", "", "--appendonly", "no", "--dir", dir_.path(), "--daemonize", "no"},
                             -1, -1, dir_.file("redis.log"));
  // Up to 500 tries with 10 ms between them, so at least five seconds, cut short if the server
  // exits.
  for (int i = 0; i < 500; ++i) {
    if (fs::exists(socket()) && cli({"ping"}) == "PONG") return;
    if (ChildProcess::tryWait(pid_, std::chrono::milliseconds(0))) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  stop();
  throw std::runtime_error("redis-server did not start: " + log());
}

void RedisProcess::stop() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  // A paused server cannot act on SIGTERM, so for that one the wait runs out and SIGKILL ends it.
  ChildProcess::wait(pid_, std::chrono::seconds(5));
  pid_ = -1;
}

void RedisProcess::pause() {
  // The socket stays in place while the process is stopped, so clients see a server that hangs,
  // not one that is gone.
  if (pid_ > 0) ::kill(pid_, SIGSTOP);
}

void RedisProcess::resume() {
  if (pid_ > 0) ::kill(pid_, SIGCONT);
}

// A failed command returns an empty string, the same as an empty answer. Trailing line breaks are
// removed, so a ping gives exactly PONG.
std::string RedisProcess::cli(const std::vector<std::string>& args) const {
  std::vector<std::string> argv = {"redis-cli", "-s", socket()};
  argv.insert(argv.end(), args.begin(), args.end());
  const std::string out = dir_.file("cli.out");
  // Every call truncates and reuses the same output file, so calls must not overlap.
  int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const int status = ChildProcess::wait(ChildProcess::spawn(argv, -1, fd, dir_.file("cli.log")), std::chrono::seconds(5));
  ::close(fd);
  if (status != 0) return "";
  std::ifstream in(out);
  std::stringstream text;
  text << in.rdbuf();
  std::string s = text.str();
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  return s;
}

std::string RedisProcess::log() const {
  std::ifstream in(dir_.file("redis.log"));
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace qtest
