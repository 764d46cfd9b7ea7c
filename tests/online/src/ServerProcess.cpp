/*
 * Runs quibbly-server as a child process and talks to it through its command line, one pipe and
 * signals. The constructor prepares a private directory and database, then start() spawns the
 * server and waits for its ready line, which carries the port. pid_ is positive while a child is
 * held; stop(), kill9() and a successful waitForExit() set it back to -1. dir_, db_ and port_
 * outlive a stop, so a later start() finds the same data.
 */
#include "online/ServerProcess.h"

#include "online/ChildProcess.h"

#include <csignal>
#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace qtest {

std::string ServerProcess::binary() {
  if (const char* env = std::getenv("QUIBBLY_SERVER")) return env;
  return QUIBBLY_SERVER_BIN;
}

ServerProcess::ServerProcess() : ServerProcess(Options{}) {}

ServerProcess::ServerProcess(Options options) : options_(std::move(options)), dir_("quibbly-server") {
  db_ = options_.db.empty() ? "sqlite:" + dir_.file("q.db") : options_.db;
  if (!options_.config.empty()) {
    std::ofstream(dir_.file("server.json")) << options_.config;
  }
  start();
}

ServerProcess::~ServerProcess() {
  if (pid_ > 0) stop();
}

std::string ServerProcess::log() const {
  std::ifstream in(dir_.file("server.log"));
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void ServerProcess::start() {
  if (pid_ > 0) throw std::logic_error("the server is already running");
  // Port 0 lets the kernel pick a free port; samePort asks for the one that the previous run
  // reported.
  const std::string listen = "127.0.0.1:" + std::to_string(options_.samePort ? port_ : 0);
  std::vector<std::string> argv = {binary(), "--listen", listen, "--db", db_};
  if (options_.testEndpoints) argv.push_back("--test-endpoints");
  if (options_.timeScale != 1.0) {
    argv.push_back("--time-scale");
    argv.push_back(std::to_string(options_.timeScale));
  }
  if (!options_.config.empty()) {
    argv.push_back("--config");
    argv.push_back(dir_.file("server.json"));
  }
  argv.insert(argv.end(), options_.args.begin(), options_.args.end());

  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  pid_ = ChildProcess::spawn(argv, -1, out[1], dir_.file("server.log"));
  // The child must hold the last write end, or its death would not end the read below and the loop
  // would run to its deadline.
  close(out[1]);

  // Read the ready line, for at most 15 s.
  std::string line;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (line.find('\n') == std::string::npos) {
    // Recomputed on each pass, so a line that arrives in pieces does not extend the total wait.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd p{out[0], POLLIN, 0};
    if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
    char buf[256];
    const ssize_t n = read(out[0], buf, sizeof buf);
    if (n <= 0) break;
    line.append(buf, static_cast<size_t>(n));
  }
  close(out[0]);
  const std::string prefix = "listening http://127.0.0.1:";
  const size_t at = line.find(prefix);
  if (at == std::string::npos) {
    // When the constructor throws, the destructor does not run, so the child has to be ended and
    // reaped here. The log goes into the message because dir_ is destroyed with the object.
    kill9();
    throw std::runtime_error("quibbly-server did not start: " + line + "\n" + log());
  }
  // stoi stops at the first character that is not a digit, so "43121\n" gives 43121.
  port_ = static_cast<uint16_t>(std::stoi(line.substr(at + prefix.size())));
}

int ServerProcess::stop(double* seconds) {
  if (pid_ <= 0) return -1;
  const auto started = std::chrono::steady_clock::now();
  ::kill(pid_, SIGTERM);
  const int status = ChildProcess::wait(pid_, std::chrono::seconds(5));
  if (seconds) *seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  // With pid_ cleared, the destructor does not signal a process id that is already reaped.
  pid_ = -1;
  return status;
}

std::optional<int> ServerProcess::waitForExit(std::chrono::milliseconds limit) {
  if (pid_ <= 0) return std::nullopt;
  const auto status = ChildProcess::tryWait(pid_, limit);
  // When the limit passes without an exit, pid_ stays set and stop() or kill9() still works.
  if (status) pid_ = -1;
  return status;
}

void ServerProcess::kill9() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  ChildProcess::wait(pid_, std::chrono::seconds(5));
  pid_ = -1;
}

}  // namespace qtest
