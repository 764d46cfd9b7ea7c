/*
 * Guards a data folder with a file lock and lets a later launch signal the holder. Acquire either
 * takes the lock and writes its process id and kind, or reads the holder's and sends SIGUSR1. The
 * handler just sets a flag, which TakeRaiseRequest later collects and clears.
 */
#include "InstanceLock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "engine/Log.h"

namespace {

volatile sig_atomic_t raiseRequested = 0;

void OnRaiseSignal(int) { raiseRequested = 1; }

void ListenForRaise() {
  struct sigaction sa {};
  sa.sa_handler = OnRaiseSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(SIGUSR1, &sa, nullptr);
}

// "PID window" or "PID headless", as the holder wrote it.
bool ReadHolder(int fd, long& pid, bool& windowed) {
  char text[64] = {};
  ssize_t n = pread(fd, text, sizeof text - 1, 0);
  char kind[16] = {};
  // An empty file fails here too. A pid of 0 or below must not pass, as kill would take it for a
  // group of processes.
  if (n <= 0 || std::sscanf(text, "%ld %15s", &pid, kind) != 2 || pid <= 0) return false;
  windowed = std::strcmp(kind, "window") == 0;
  return true;
}

}  // namespace

InstanceLock::~InstanceLock() {
  if (fd_ >= 0) close(fd_);
}

bool InstanceLock::Acquire(const std::filesystem::path& dataDir, bool windowed, std::string& message) {
  const std::filesystem::path file = dataDir / kFileName;
  // No O_TRUNC: a launch that loses the lock still has to read the holder's text.
  fd_ = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd_ < 0) {
    qe::LogWarning("cannot make the lock file " + file.string() + " (" + std::strerror(errno) +
                   "); another game on this folder would not be noticed");
    return true;
  }
  if (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    long pid = 0;
    bool otherWindowed = false;
    const bool known = ReadHolder(fd_, pid, otherWindowed);
    close(fd_);
    fd_ = -1;
    message = "Quibbly is already running on the data folder " + dataDir.string() +
              (known ? " (process " + std::to_string(pid) + ")" : "");
    if (known && otherWindowed && kill(pid_t(pid), SIGUSR1) == 0)
      message += "; its window was brought forward";
    else
      message += "; close it first, or start this one with another --data-dir";
    return false;
  }
  // The handler comes before the pid is published, since an unhandled SIGUSR1 would end this
  // process.
  ListenForRaise();
  const std::string holder = std::to_string(getpid()) + (windowed ? " window\n" : " headless\n");
  // Emptied first, so that a shorter text leaves no tail of the last holder's.
  if (ftruncate(fd_, 0) != 0 || pwrite(fd_, holder.data(), holder.size(), 0) != ssize_t(holder.size()))
    qe::LogWarning("cannot write the lock file " + file.string());
  return true;
}

bool InstanceLock::TakeRaiseRequest() {
  if (!raiseRequested) return false;
  raiseRequested = 0;
  return true;
}
