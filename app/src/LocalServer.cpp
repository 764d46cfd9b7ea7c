#include "LocalServer.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "engine/Log.h"
#include "engine/net/Http.h"
#include "engine/net/Url.h"

namespace fs = std::filesystem;

namespace {

using SteadyClock = std::chrono::steady_clock;

// Holds an exclusive lock on a file for its lifetime (or for as long as it got it).
class FileLock {
 public:
  FileLock(const fs::path& file, double seconds) {
    fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) return;
    auto end = SteadyClock::now() + std::chrono::milliseconds(long(seconds * 1000));
    while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      if (SteadyClock::now() > end) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    locked_ = true;
  }
  ~FileLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
  }
  bool locked() const { return locked_; }

 private:
  int fd_ = -1;
  bool locked_ = false;
};

// Starts the server in its own session, detached from the game: it outlives
// the window and serves the next one. Returns its pid, or -1.
pid_t SpawnDetached(const std::vector<std::string>& argv, const fs::path& log) {
  // Everything the child needs is made before the fork: other threads run,
  // so the child may not allocate.
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const std::string logPath = log.string();
  int pidPipe[2];
  if (::pipe2(pidPipe, O_CLOEXEC) != 0) return -1;
  pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    ::setsid();
    pid_t server = ::fork();
    if (server != 0) {
      // The middle process reports the server's pid and leaves it to init.
      ssize_t written = ::write(pidPipe[1], &server, sizeof server);
      ::_exit(written == sizeof server ? 0 : 1);
    }
    int in = ::open("/dev/null", O_RDONLY);
    int out = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (in >= 0) ::dup2(in, 0);
    if (out >= 0) {
      ::dup2(out, 1);
      ::dup2(out, 2);
    }
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  ::close(pidPipe[1]);
  pid_t server = -1;
  if (::read(pidPipe[0], &server, sizeof server) != sizeof server) server = -1;
  ::close(pidPipe[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return server;
}

}  // namespace

bool LocalServer::Healthy(const std::string& url, double seconds) {
  std::mutex m;
  std::condition_variable cv;
  bool done = false, ok = false;
  qe::net::HttpRequest r;
  r.url = url + "/healthz";
  r.connectTimeout = r.timeout = seconds;
  // Answered on the worker thread: this runs before any scene takes answers.
  qe::net::Http::Send(r, [](qe::net::Task t) { t(); }, [&](qe::net::HttpResponse res) {
    std::lock_guard lock(m);
    ok = res.status == 200;
    done = true;
    cv.notify_one();
  });
  std::unique_lock lock(m);
  cv.wait_for(lock, std::chrono::milliseconds(long(seconds * 1000) + 200), [&] { return done; });
  return done && ok;
}

std::string LocalServer::Binary() {
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    for (fs::path candidate : {self.parent_path().parent_path() / "server" / "quibbly-server",
                               self.parent_path() / "quibbly-server"})
      if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "";
  for (size_t start = 0; start <= dirs.size();) {
    size_t colon = dirs.find(':', start);
    std::string dir = dirs.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
    fs::path candidate = fs::path(dir.empty() ? "." : dir) / "quibbly-server";
    if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  return {};  // none installed
}

bool LocalServer::Ensure(const std::string& url, const fs::path& dataDir, const fs::path& resources) {
  std::optional<qe::net::Url> u = qe::net::Url::Parse(url);
  if (!u || !u->IsLoopback()) return false;
  if (Healthy(url, kProbeSeconds)) return true;
  fs::path dir = dataDir / "server";
  std::error_code ec;
  fs::create_directories(dir, ec);
  // One window starts the server; one started together waits for it.
  FileLock lock(dir / "lock", kStartSeconds + 1);
  if (Healthy(url, kProbeSeconds)) return true;
  if (!lock.locked()) {
    qe::LogWarning("local server: another game holds " + (dir / "lock").string());
    return false;
  }
  const std::string binary = Binary();
  if (binary.empty()) {
    qe::LogWarning("local server: no quibbly-server beside the game or on PATH; playing offline");
    return false;
  }
  std::vector<std::string> argv = {binary,
                                   "--local",
                                   "--listen",
                                   u->HostHeader(),
                                   "--db",
                                   "sqlite:" + (dir / "quibbly.db").string(),
                                   "--resources",
                                   resources.string(),
                                   "--exit-idle",
                                   std::to_string(kExitIdleSeconds)};
  qe::LogInfo("local server: starting " + argv[0] + " on " + u->HostHeader());
  pid_t pid = SpawnDetached(argv, dir / "server.log");
  if (pid <= 0) {
    qe::LogWarning("local server: could not start " + argv[0]);
    return false;
  }
  // Who to stop, for whoever wants it gone before its idle exit.
  if (FILE* f = std::fopen((dir / "server.pid").c_str(), "w")) {
    std::fprintf(f, "%d\n", int(pid));
    std::fclose(f);
  }
  auto end = SteadyClock::now() + std::chrono::milliseconds(long(kStartSeconds * 1000));
  while (SteadyClock::now() < end) {
    if (Healthy(url, kProbeSeconds)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  qe::LogWarning("local server: no answer within 3 s; see " + (dir / "server.log").string());
  return false;
}
